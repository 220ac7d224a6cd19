.386
.model flat, stdcall
option casemap:none

include \masm32\include\windows.inc
include ..\inc\Common.inc

.data
szTitle     db "deadsym sample",0
szBanner    db "Connection: ",
               13,10,"Keep-Alive: timeout=5",0
hInstance   HWND 0
nUnused     COUNTER 0
state       APPSTATE <>

COMMENT !
  OldInit proc
  OldInit endp
!

.code
start:
    call    WinMain
    mov     eax, offset WndProc
    invoke  PostQuitMessage, 0

WinMain proc
    LOCAL   hWndMain   :HWND
    LOCAL   msgCount:DWORD, @spare, @extra:DWORD
    m2m     hWndMain, hInstance
    mov     ecx, 10
@@:
    dec     ecx
    jnz     @B
    mov     msgCount, ecx
    mov     [state.nCount], eax
    push    offset szTitle
    push    offset szBanner
    jmp     @F
    nop
@@:
    mov     @extra, eax
    ret
WinMain endp

end start
