/*
 * ferrowyn.h - what each file of the program offers the others.
 */
#ifndef FERROWYN_H
#define FERROWYN_H

#include <windows.h>
#include <commctrl.h>
#include <string.h>
#include <wchar.h>

#include "res/resource.h"
#include "store/store.h"
#include "store/target.h"

/* globals.cpp */
extern HINSTANCE hInst;

/* shell.cpp: start, single-copy check, hidden frame window, message loop */
int WINAPI ProgramEntry(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine,
                        int nCmdShow);
BOOL InitFrameWindow(HINSTANCE hInstance, int nCmdShow);
LRESULT CALLBACK FrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR RunDialogResource(int dialogId, HWND hwndOwner, DLGPROC dialogProc);

/* main_dialog.cpp: the main dialog */
extern HWND hwndHostList;
extern HFONT hLabelFont;
INT_PTR CALLBACK MainDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
void ShowErrorMessage(LPCWSTR text);

/* host_list.cpp: the list of both host sets and the field-driven store operations */
extern int savedSelection;
extern int fillingList;
void FillHostList(int clearFirst, int setSelector, int ticked);
void ShowRowInSet(int row, int setSelector);
void SetRowState(int row, UINT state, UINT stateMask);
void TrackListSelection(int save);
void RefreshHostList(void);
int RemoveHostFromSet(int setSelector);
int StoreHostInSet(int setSelector);

/* commands.cpp: the buttons of the main dialog */
INT_PTR OnMainCommand(HWND hDlg, int commandId);

/* about.cpp: the About box */
INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(HWND hwndOwner);

#endif /* FERROWYN_H */
