/* resource.h - resource identifiers, shared by ferrowyn.rc and the program. */
#ifndef FERROWYN_RESOURCE_H
#define FERROWYN_RESOURCE_H

/* Strings */
#define IDS_TITLE 1
#define IDS_WNDCLASS 3

/* Icon */
#define IDI_APP 101

/* Dialogs */
#define IDD_MAIN 106
#define IDD_ABOUT 107

/* Controls of IDD_MAIN */
#define IDC_ADDRESS 104
#define IDC_HOSTNAME 109
#define IDC_ABOUT 1010
#define IDC_ADD 1011
#define IDC_REMOVE 1012
#define IDC_IMPORT 1013
#define IDC_HOSTLIST 1014
#define IDC_LABEL_HOSTNAME 1019
#define IDC_LABEL_ADDRESS 1020

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif /* FERROWYN_RESOURCE_H */
