-- deadsym in Neovim: the procedures, labels, globals and locals that nothing references are
-- faded as you type. Copy this file to ~/.config/nvim/plugin/ (or paste it into init.lua).
-- Works with Neovim 0.7 (vim.lsp.start_client) and 0.8 or newer (vim.lsp.start).
--
-- The project is the nearest folder above the file that holds a .deadsym (the project's
-- command line, one argument a line); without one, the working folder, where the server reads
-- every .asm file with --masm.
local command = { "deadsym", "--lsp" } -- or the full path of deadsym

local function project_folder(buffer)
  local folder = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buffer), ":p:h")
  local found = vim.fn.findfile(".deadsym", folder .. ";")
  if found ~= "" then
    return vim.fn.fnamemodify(found, ":p:h")
  end
  return vim.fn.getcwd()
end

-- Neovim 0.7 has no vim.lsp.start: one server a project folder, started once and attached to
-- every buffer of that project.
local servers = {}

local function attach(event)
  local folder = project_folder(event.buf)
  if vim.lsp.start then
    vim.lsp.start({ name = "deadsym", cmd = command, root_dir = folder }, { bufnr = event.buf })
    return
  end
  local id = servers[folder]
  if not id or not vim.lsp.get_client_by_id(id) then
    id = vim.lsp.start_client({ name = "deadsym", cmd = command, root_dir = folder })
    servers[folder] = id
  end
  if id then
    vim.lsp.buf_attach_client(event.buf, id)
  end
end

vim.api.nvim_create_autocmd("FileType", {
  pattern = { "asm", "masm" },
  callback = attach,
  desc = "deadsym language server",
})

-- Neovim takes a '.inc' file for POV-Ray: a MASM header gets the type masm, so that the server
-- attaches to headers too. Remove this where your .inc files are of another language.
vim.api.nvim_create_autocmd({ "BufRead", "BufNewFile" }, {
  pattern = "*.inc",
  command = "set filetype=masm",
  desc = "MASM headers",
})
