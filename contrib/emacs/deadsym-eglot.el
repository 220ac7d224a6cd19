;;; deadsym-eglot.el --- deadsym's language server for MASM sources, through eglot -*- lexical-binding: t; -*-

;; Paste into your init file (or load this file). The procedures, labels, globals and locals
;; that nothing references are faded as you type; M-. goes to a declaration.
;;
;; eglot takes the project's folder from project.el (the version control root); the server
;; reads the command line of the project from a .deadsym file there, one argument a line, and
;; without one reads every .asm file under the folder with --masm.

;;; Code:

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               ;; Replace "deadsym" with the full path of the program if it is not on PATH.
               '((asm-mode masm-mode) . ("deadsym" "--lsp"))))

;; Start the server on opening a source (remove these to start it by hand with M-x eglot).
(add-hook 'asm-mode-hook #'eglot-ensure)
(add-hook 'masm-mode-hook #'eglot-ensure)

(provide 'deadsym-eglot)

;;; deadsym-eglot.el ends here
