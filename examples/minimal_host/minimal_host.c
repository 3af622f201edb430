/* minimal_host.c - the smallest host: a window with live video in it.
 *
 * Build (MinGW), in examples/minimal_host of the installed SDK:
 *   i686-w64-mingw32-gcc minimal_host.c -I../../include -L../../lib -lRivudazu -mwindows -o minimal_host.exe
 * (the source tree builds it as build/win/bin/minimal_host.exe).
 * Run it beside Rivudazu.dll.  The video shows at (10, 10) in the window until
 * the window is closed; the title bar shows what InitKeloVideo returned. */
#include <rivudazu.h>

static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    WNDCLASSA windowClass = {0};
    HWND window;
    MSG message;
    RIVUDAZU_RESULT result;
    char status[160];
    (void)previous;
    (void)commandLine;

    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "MinimalRivudazuHost";
    RegisterClassA(&windowClass);
    window = CreateWindowA("MinimalRivudazuHost", "Minimal host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           360, 300, NULL, NULL, instance, NULL);
    ShowWindow(window, show);

    /* Whole video path: parent window, back end, capture driver, input, channel 7. */
    result = InitKeloVideo(window, 10, 10, 320, 240, VS_TUNER_CABLE, 0, 0, 7);
    wsprintfA(status, "InitKeloVideo: 0x%08lX %s", (unsigned long)result, RivudazuResultMeaning(result));
    SetWindowTextA(window, status);
    if (result == RIVUDAZU_OK) SetKeloAudioMuteOn(0); /* bring-up leaves the audio muted */

    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeInitKeloVideo(); /* safe whatever InitKeloVideo returned */
    return 0;
}
