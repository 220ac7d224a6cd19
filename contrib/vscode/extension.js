// deadsym in VS Code: starts `deadsym --lsp` for the MASM sources of the workspace. The server
// reads the workspace folder's .deadsym (one argument a line) for the project's command line.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function start() {
  const command = vscode.workspace.getConfiguration("deadsym").get("path") || "deadsym";
  client = new LanguageClient(
    "deadsym",
    "deadsym",
    { command, args: ["--lsp"] },
    {
      documentSelector: [{ scheme: "file", language: "masm" }],
      // Sources, lists and the project's .deadsym changed outside the editor reach the server.
      synchronize: {
        fileEvents: vscode.workspace.createFileSystemWatcher("**/{.deadsym,*.asm,*.inc,*.lst}"),
      },
    },
  );
  return client.start();
}

function activate(context) {
  // Another deadsym program takes effect at once, without reloading the window.
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (event.affectsConfiguration("deadsym.path")) {
        await deactivate();
        await start();
      }
    }),
  );
  return start();
}

function deactivate() {
  const running = client;
  client = undefined;
  return running ? running.stop() : undefined;
}

module.exports = { activate, deactivate };
