; Helpers of the example program.
.386
.model flat, stdcall
option casemap:none

include defs.inc

.code
InitWindow proc
    LOCAL   hDC:HANDLE, rc:RECT,
            scratch[MAX_LEN]:BYTE
    lea     eax, rc
    mov     hDC, eax
    ret
InitWindow endp

FillRect proc lpRect:DWORD
    LOCAL   width:DWORD
    mov     eax, lpRect
    ret
FillRect endp

UnusedHelper proc
    xor     eax, eax
    ret
UnusedHelper endp
