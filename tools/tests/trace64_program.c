/* trace64_program.c - a 64-bit program for the tests of "rivudazu-ctl trace"
 * of a 64-bit program: it writes numbered lines to the debugger output from
 * two threads, a line in three pieces before them and one it never ends
 * after them, then exits with the code it is given.
 *   trace64_program NAME EXIT_CODE [--wait-for-reader] [--wait-for-reader-gone]
 * NAME starts each of its lines.  It prints "pid N" first.
 *   --wait-for-reader       writes only once the debug output buffer has a
 *                           reader or a debugger has it (up to 30 s)
 *   --wait-for-reader-gone  after the lines, waits (up to 30 s) for the
 *                           reader to go, then says so on its standard output */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { LINES_PER_THREAD = 5, WAIT_MS = 30000, STEP_MS = 20 };

static const char *name;

static BOOL ReaderPresent(void)
{
    HANDLE ready = OpenEventA(SYNCHRONIZE, FALSE, "DBWIN_DATA_READY");
    if (ready) CloseHandle(ready);
    return ready != NULL || IsDebuggerPresent();
}

static void WaitForReader(BOOL present)
{
    int waited;
    for (waited = 0; waited < WAIT_MS && ReaderPresent() != present; waited += STEP_MS) Sleep(STEP_MS);
}

static DWORD WINAPI Writer(LPVOID letter)
{
    char line[128];
    int i;
    for (i = 1; i <= LINES_PER_THREAD; ++i) {
        snprintf(line, sizeof line, "%s: thread %s line %d\n", name, (const char *)letter, i);
        OutputDebugStringA(line);
        Sleep(STEP_MS);
    }
    return 0;
}

int main(int argc, char **argv)
{
    HANDLE threads[2];
    char line[128];
    int i, waitForReader = 0, waitForReaderGone = 0;
    if (argc < 3) {
        fprintf(stderr, "usage: trace64_program NAME EXIT_CODE [--wait-for-reader] [--wait-for-reader-gone]\n");
        return 2;
    }
    name = argv[1];
    for (i = 3; i < argc; ++i) {
        waitForReader |= strcmp(argv[i], "--wait-for-reader") == 0;
        waitForReaderGone |= strcmp(argv[i], "--wait-for-reader-gone") == 0;
    }
    printf("pid %lu\n", (unsigned long)GetCurrentProcessId());
    fflush(stdout);
    if (waitForReader) WaitForReader(TRUE);

    OutputDebugStringA(name);
    OutputDebugStringA(": begins in ");
    snprintf(line, sizeof line, "%d pieces\n", 3);
    OutputDebugStringA(line);
    threads[0] = CreateThread(NULL, 0, Writer, "A", 0, NULL);
    threads[1] = CreateThread(NULL, 0, Writer, "B", 0, NULL);
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    snprintf(line, sizeof line, "%s: ends without a line feed", name);
    OutputDebugStringA(line);

    if (waitForReaderGone) {
        WaitForReader(FALSE);
        printf("%s: the reader is gone\n", name);
    }
    return atoi(argv[2]);
}
