// messages.cpp - sending and posting messages, and the message pump of the
// one thread the sim has: posted messages first, then the quit request, then
// paints of visible windows with a pending update region.
//
// The sim never blocks: GetMessageA with nothing pending answers as if
// WM_QUIT had come (FALSE), so a host's loop ends instead of hanging.
#include "windowing.h"

#include <deque>

namespace sim {
namespace internal {
namespace {

const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
const UINT kSysKeyDown = 0x0104;
const UINT kSysKeyUp = 0x0105;

std::deque<MSG> g_posted;
bool g_quitPosted = false;
int g_quitCode = 0;

void ResetMessages()
{
    g_posted.clear();
    g_quitPosted = false;
    g_quitCode = 0;
}
Part g_part("messages", ResetMessages, nullptr);

bool WindowPasses(HWND messageWindow, HWND filter)
{
    if (!filter) return true;
    if (filter == kThreadMessagesOnly) return messageWindow == nullptr;
    return messageWindow && IsSelfOrDescendant(filter, messageWindow);
}

bool RangePasses(UINT message, UINT first, UINT last)
{
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

MSG Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

// The next message for the filter.  A WM_PAINT is not taken off any queue:
// it comes back for as long as the window stays invalid.
bool NextMessage(MSG *msg, HWND filter, UINT first, UINT last, bool remove)
{
    for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
        if (!WindowPasses(it->hwnd, filter) || !RangePasses(it->message, first, last)) continue;
        *msg = *it;
        if (remove) g_posted.erase(it);
        return true;
    }
    if (g_quitPosted && RangePasses(WM_QUIT, first, last) && (!filter || filter == kThreadMessagesOnly)) {
        *msg = Message(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0);
        if (remove) g_quitPosted = false;
        return true;
    }
    if (RangePasses(WM_PAINT, first, last) && filter != kThreadMessagesOnly) {
        if (HWND window = NextWindowToPaint(filter)) {
            *msg = Message(window, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

// The character a key gives without shift state; 0 for none (the sim has no
// keyboard layout beyond this).
WPARAM CharacterOf(WPARAM key)
{
    if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
    if ((key >= '0' && key <= '9') || key == ' ' || key == '\r' || key == '\b' || key == '\t' || key == 0x1B)
        return key;
    return 0;
}

}  // namespace

// A window's procedure runs on the thread that made the window.  Sent from
// another thread, Windows makes the sender wait until that thread takes its
// messages: a host that never does hangs for ever.  The sim has no second
// message loop to wait for, so it reports the send and delivers nothing.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = LiveWindow(window);
    if (!w || !w->proc) return 0;
    if (w->thread != CurrentThreadId()) {
        NoteMisuse("message 0x" + std::to_string(message) + " sent to window " + HandleText(window) + " of thread " +
                   std::to_string(w->thread) + " from thread " + std::to_string(CurrentThreadId()) +
                   ": the sender would wait until that thread takes its messages");
        return 0;
    }
    WNDPROC proc = w->proc;  // w may be gone once the procedure returns
    return proc(window, message, wParam, lParam);
}

void DropPostedMessages(HWND window)
{
    for (auto it = g_posted.begin(); it != g_posted.end();) it = it->hwnd == window ? g_posted.erase(it) : it + 1;
}

}  // namespace internal
}  // namespace sim

using namespace sim::internal;

// Runs the window procedure before it returns; 0 for a window that is not live.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ShouldFail("SendMessageA")) return 0;
    return SendToWindow(window, message, wParam, lParam);
}

// A null window posts a message to the thread itself.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ShouldFail("PostMessageA")) return FALSE;
    if (window && !WindowForCall(window, "PostMessageA")) return FALSE;
    g_posted.push_back(Message(window, message, wParam, lParam));
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode)
{
    if (ShouldFail("PostQuitMessage")) return;
    g_quitPosted = true;
    g_quitCode = exitCode;
}

// FALSE when the queue has nothing for the filter.  WM_QUIT comes out as TRUE.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove)
{
    if (ShouldFail("PeekMessageA")) return FALSE;
    if (!msg) return FALSE;
    if (window && window != kThreadMessagesOnly && !WindowForCall(window, "PeekMessageA")) return FALSE;
    return NextMessage(msg, window, first, last, (remove & PM_REMOVE) != 0);
}

// TRUE for a message, FALSE for WM_QUIT, -1 on error.  With nothing pending
// it does not wait: it answers FALSE with a WM_QUIT of exit code 0.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last)
{
    if (ShouldFail("GetMessageA")) return -1;
    if (!msg) return -1;
    if (window && window != kThreadMessagesOnly && !WindowForCall(window, "GetMessageA")) return -1;
    if (!NextMessage(msg, window, first, last, true)) {
        *msg = Message(nullptr, WM_QUIT, 0, 0);
        return FALSE;
    }
    return msg->message != WM_QUIT;
}

// Posts the WM_CHAR of a key where there is one; nonzero for every key message.
BOOL WINAPI TranslateMessage(const MSG *msg)
{
    if (ShouldFail("TranslateMessage")) return FALSE;
    if (!msg) return FALSE;
    if (msg->message == WM_KEYDOWN || msg->message == kSysKeyDown) {
        if (WPARAM character = CharacterOf(msg->wParam))
            g_posted.push_back(Message(msg->hwnd, WM_CHAR, character, msg->lParam));
        return TRUE;
    }
    return msg->message == WM_KEYUP || msg->message == kSysKeyUp;
}

// A window procedure that answers WM_PAINT without BeginPaint (or
// ValidateRect) would get it again forever: the sim notes that and
// validates the window so that the pump ends.
LRESULT WINAPI DispatchMessageA(const MSG *msg)
{
    if (ShouldFail("DispatchMessageA")) return 0;
    if (!msg || !msg->hwnd) return 0;
    Window *w = LiveWindow(msg->hwnd);
    if (!w) return 0;  // gone since the message was fetched: nothing to deliver to
    if (msg->message != WM_PAINT) return SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    int beginPaints = w->beginPaints;
    LRESULT result = SendToWindow(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    w = LiveWindow(msg->hwnd);
    if (w && w->updatePending && w->beginPaints == beginPaints) {
        NoteMisuse("DispatchMessageA: WM_PAINT left window " + HandleText(msg->hwnd) +
                   " invalid (no BeginPaint/EndPaint)");
        w->updatePending = false;
        w->erasePending = false;
        w->update = RECT{0, 0, 0, 0};
    }
    return result;
}
