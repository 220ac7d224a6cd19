-- A real editor against `deadsym --lsp`: headless Neovim, its own client started by the snippet
-- users paste (contrib/nvim/deadsym.lua), opens a copy of the example project, receives the
-- unreferenced items, sees them follow unsaved edits in and across files, and goes to a
-- declaration. Any mismatch or wait that runs out ends Neovim with a non-zero status.
--
--   DEADSYM=build/deadsym DEADSYM_EXAMPLES=examples DEADSYM_SNIPPET=contrib/nvim/deadsym.lua \
--   DEADSYM_CLIENT_TEST=tests/lsp/nvim_client_test.lua \
--     nvim --headless -u NONE -i NONE -c 'lua dofile(vim.env.DEADSYM_CLIENT_TEST)'

-- How long one step may wait for the server. A step takes some milliseconds; the bound is
-- there so that a server that never answers fails the test instead of hanging it.
local wait_ms = 10000

local function say(text)
  io.stdout:write(text .. "\n")
end

local function copy_examples(from, to)
  vim.fn.mkdir(to, "p")
  for _, name in ipairs({ "main.asm", "util.asm", "defs.inc", "project.lst" }) do
    vim.fn.writefile(vim.fn.readfile(from .. "/" .. name, "b"), to .. "/" .. name, "b")
  end
  -- The project's command line: the example's list, read as the README's first run reads it.
  vim.fn.writefile({ "@project.lst" }, to .. "/.deadsym")
end

-- The latest diagnostics the server published, by file name relative to the project.
local published = {}
local project

local function relative(uri)
  local name = vim.uri_to_fname(uri)
  if name:sub(1, #project + 1) == project .. "/" then
    return name:sub(#project + 2)
  end
  return name
end

-- One diagnostic as a line of text: where it is, its code, the text its range covers, and
-- whether it is shown as the server promises (a faded hint from deadsym naming the item).
local function describe(file, diagnostic)
  local range = diagnostic.range
  local line = vim.fn.readfile(project .. "/" .. file)[range.start.line + 1] or ""
  local buffer = vim.fn.bufnr(project .. "/" .. file)
  if buffer ~= -1 and vim.api.nvim_buf_is_loaded(buffer) then
    line = vim.api.nvim_buf_get_lines(buffer, range.start.line, range.start.line + 1, false)[1]
      or ""
  end
  local name = range.start.line == range["end"].line
      and line:sub(range.start.character + 1, range["end"].character)
    or "(range over several lines)"
  local faded = diagnostic.severity == 4
    and vim.deep_equal(diagnostic.tags, { 1 })
    and diagnostic.source == "deadsym"
    and (diagnostic.message or ""):find("'" .. name .. "'", 1, true)
  return string.format("%s:%d %s %s%s", file, range.start.line + 1, tostring(diagnostic.code), name,
    faded and "" or " (not a faded hint naming it: " .. vim.inspect(diagnostic) .. ")")
end

local function current()
  local lines = {}
  for file, diagnostics in pairs(published) do
    for _, diagnostic in ipairs(diagnostics) do
      table.insert(lines, describe(file, diagnostic))
    end
  end
  table.sort(lines)
  return lines
end

-- Waits until the published diagnostics are `expected` (sorted lines of describe()).
local function expect_diagnostics(step, expected)
  table.sort(expected)
  local met = vim.wait(wait_ms, function()
    return vim.deep_equal(current(), expected)
  end, 10)
  if not met then
    error(string.format("%s: expected\n  %s\nbut the server published\n  %s", step,
      table.concat(expected, "\n  "), table.concat(current(), "\n  ")))
  end
  say("ok: " .. step)
end

local function run()
  local examples = assert(os.getenv("DEADSYM_EXAMPLES"), "DEADSYM_EXAMPLES is not set")
  local program = assert(os.getenv("DEADSYM"), "DEADSYM is not set")
  local snippet = assert(os.getenv("DEADSYM_SNIPPET"), "DEADSYM_SNIPPET is not set")
  project = vim.fn.resolve(vim.fn.tempname())
  copy_examples(examples, project)
  vim.env.PATH = vim.fn.fnamemodify(program, ":p:h") .. ":" .. vim.env.PATH
  vim.cmd("cd " .. vim.fn.fnameescape(project))

  vim.lsp.handlers["textDocument/publishDiagnostics"] = function(_, result)
    published[relative(result.uri)] = result.diagnostics
  end
  vim.cmd("filetype on")
  vim.cmd("luafile " .. vim.fn.fnameescape(snippet))
  vim.cmd("edit main.asm")
  local main = vim.api.nvim_get_current_buf()

  local found = {
    "main.asm:12 DS002 oldColor",
    "main.asm:21 DS003 retry",
    "util.asm:11 DS004 scratch",
    "util.asm:18 DS004 width",
    "util.asm:23 DS001 UnusedHelper",
  }
  expect_diagnostics("the example project's five items", vim.deepcopy(found))

  -- Unsaved edits count: without its only call, FillRect (in a file that is not open) and the
  -- global the call passed are unreferenced; with the call back, they are not.
  local call = vim.api.nvim_buf_get_lines(main, 18, 19, true)
  assert(call[1]:find("FillRect", 1, true), "line 19 of main.asm is not the call of FillRect")
  vim.api.nvim_buf_set_lines(main, 18, 19, true, {})
  local without = vim.deepcopy(found)
  vim.list_extend(without, { "main.asm:11 DS002 rcClient", "util.asm:17 DS001 FillRect" })
  -- (retry moved up a line with the call gone)
  without[2] = "main.asm:20 DS003 retry"
  expect_diagnostics("the call of FillRect deleted", without)
  vim.api.nvim_buf_set_lines(main, 18, 18, true, call)
  expect_diagnostics("the call of FillRect restored", vim.deepcopy(found))

  -- A declaration in another file, from a use in this one.
  local line = 16
  local text = vim.api.nvim_buf_get_lines(main, line, line + 1, true)[1]
  local column = text:find("InitWindow", 1, true)
  assert(column, "line 17 of main.asm does not call InitWindow")
  local answers, err = vim.lsp.buf_request_sync(main, "textDocument/definition", {
    textDocument = { uri = vim.uri_from_bufnr(main) },
    position = { line = line, character = column + 2 },
  }, wait_ms)
  if not answers then
    error("definition of InitWindow: " .. tostring(err))
  end
  local locations = {}
  for _, answer in pairs(answers) do
    if answer.err then
      error("definition of InitWindow: " .. vim.inspect(answer.err))
    end
    local result = answer.result or {}
    if result.uri or result.targetUri then
      result = { result }
    end
    for _, location in ipairs(result) do
      local range = location.targetSelectionRange or location.range
      local file = relative(location.targetUri or location.uri)
      table.insert(locations,
        string.format("%s:%d:%d", file, range.start.line + 1, range.start.character + 1))
    end
  end
  if not vim.deep_equal(locations, { "util.asm:9:1" }) then
    error("definition of InitWindow: expected util.asm:9:1, got " .. vim.inspect(locations))
  end
  say("ok: the definition of InitWindow")
end

local ok, failure = pcall(run)
if project then
  vim.fn.delete(project, "rf")
end
if ok then
  vim.cmd("qall!")
else
  io.stderr:write("FAILED: " .. tostring(failure) .. "\n")
  vim.cmd("cquit")
end
