/*
 * ferrowyn.h - what each file of the program offers the others.
 */
#ifndef FERROWYN_H
#define FERROWYN_H

#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "store/store.h"
#include "store/target.h"

/* globals.cpp */
extern HINSTANCE hInst;

#endif /* FERROWYN_H */
