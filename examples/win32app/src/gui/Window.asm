.386
.model flat, stdcall
option casemap:none

include ../../inc/common.inc

.data
hMemory     dd 0
dwMyCount   dd 0
Count       dd 0

.code
WndProc proc hWnd:HWND, uMsg:DWORD,
             wParam:DWORD, lParam:DWORD
    LOCAL   ps:PAINTSTRUCT
    LOCAL   hDC   :HDC
    .if uMsg == WM_PAINT
        invoke  BeginPaint, hWnd, addr ps
        mov     hDC, eax
        invoke  PaintAll, hWnd
        invoke  EndPaint, hWnd, addr ps
    .endif
    mov     [hMemory], eax
    mov     eax, dwMyCount
    ret
WndProc endp

PaintAll proc hWnd:HWND
    LOCAL   unusedRect:DWORD
retry:
    ret
PaintAll endp
