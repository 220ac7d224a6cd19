;;; deadsym-eglot.el --- deadsym's language server for MASM sources, through eglot -*- lexical-binding: t; -*-

;; Paste into your init file (or load this file). The procedures, labels, globals and locals
;; that nothing references are faded as you type; M-. goes to a declaration.
;;
;; The project is the nearest folder above the file that holds a .deadsym (the project's
;; command line, one argument a line), with or without version control; else project.el's
;; root (the version control root), where the server reads every .asm file with --masm.

;;; Code:

;; MASM headers (.inc) open in asm-mode, so that the server attaches to them too (Emacs opens
;; them in fundamental-mode otherwise).
(add-to-list 'auto-mode-alist '("\\.inc\\'" . asm-mode))

(defun deadsym-project (dir)
  "The project of DIR: the nearest folder above it that holds a .deadsym file."
  (let ((root (locate-dominating-file dir ".deadsym")))
    (and root (cons 'transient (expand-file-name root)))))
;; Asked before the version control root.
(add-hook 'project-find-functions #'deadsym-project)

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               ;; Replace "deadsym" with the full path of the program if it is not on PATH.
               '((asm-mode masm-mode) . ("deadsym" "--lsp"))))

;; Start the server on opening a source (remove these to start it by hand with M-x eglot).
(add-hook 'asm-mode-hook #'eglot-ensure)
(add-hook 'masm-mode-hook #'eglot-ensure)

(provide 'deadsym-eglot)

;;; deadsym-eglot.el ends here
