/*
 * shell.cpp - the program's start and end: the single-copy check, the
 * hidden frame window whose creation runs the main dialog, and the
 * message loop that drains the quit message afterwards.
 */
#include "ui/ferrowyn.h"

static WCHAR szWindowClass[TEXT_CAPACITY]; /* class name of the frame window */

int WINAPI ProgramEntry(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine,
                        int nCmdShow)
{
    MSG msg;
    HWND hwndRunning;

    LoadString(hInstance, IDS_WNDCLASS, szWindowClass, TEXT_CAPACITY);
    LoadString(hInstance, IDS_TITLE, szTitle, TEXT_CAPACITY);

    /* The running copy's frame window exists for as long as its dialog runs. */
    hwndRunning = FindWindow(szWindowClass, szTitle);
    if (hwndRunning) {
        SetForegroundWindow(hwndRunning);
        return 0;
    }

    if (!InitFrameWindow(hInstance, nCmdShow))
        return 0;

    while (GetMessage(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}

BOOL InitFrameWindow(HINSTANCE hInstance, int nCmdShow)
{
    WNDCLASS wc;
    HWND hwnd;

    hInst = hInstance;

    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = FrameWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_APP));
    wc.hCursor = NULL;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = szWindowClass;
    RegisterClass(&wc);

    /* Returns only once the main dialog has ended: WM_CREATE runs it. */
    hwnd = CreateWindowEx(0, szWindowClass, szTitle, 0, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, NULL,
                          NULL, hInst, NULL);
    return hwnd != NULL;
}

/* Runs one of the module's dialog templates modally. */
INT_PTR RunDialogResource(int dialogId, HWND hwndOwner, DLGPROC dialogProc)
{
    HRSRC hrsrc = FindResource(hInst, MAKEINTRESOURCE(dialogId), RT_DIALOG);
    HGLOBAL hTemplate = LoadResource(hInst, hrsrc);

    return DialogBoxIndirectParam(hInst, (LPCDLGTEMPLATE)hTemplate, hwndOwner, dialogProc, 0);
}

static LRESULT OnFrameCreate(HWND hwnd)
{
    INITCOMMONCONTROLSEX icc;

    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&icc);

    RunDialogResource(IDD_MAIN, hwnd, MainDlgProc);
    PostQuitMessage(0);
    return 0;
}

static LRESULT OnFrameDestroy(void)
{
    PostQuitMessage(0);
    return 0;
}

static LRESULT OnFramePaint(HWND hwnd)
{
    PAINTSTRUCT ps;

    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT CALLBACK FrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnFrameCreate(hwnd);
    case WM_DESTROY:
        return OnFrameDestroy();
    case WM_PAINT:
        return OnFramePaint(hwnd);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
