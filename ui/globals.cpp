/* globals.cpp - the handles and texts that every part of the program shares. */
#include "ui/ferrowyn.h"

HINSTANCE hInst;              /* the module instance */
WCHAR szTitle[TEXT_CAPACITY]; /* frame title and caption of every message box */
HWND hwndMainDlg;             /* owner of every message box, source of the fields */
