; Example program: draws nothing, but declares enough to show the report.
.386
.model flat, stdcall
option casemap:none

include defs.inc

.data
szTitle    db "deadsym example", 0
hMainWnd   HANDLE 0
rcClient   RECT <>
oldColor   COLOR 0          ; never used again
dwCounter  DWORD 0

.code
start:
    call    InitWindow
    mov     hMainWnd, eax
    invoke  FillRect, addr rcClient
    jmp     finish
retry:                      ; nothing jumps here
    inc     dwCounter
finish:
    push    offset szTitle
    ret
end start
