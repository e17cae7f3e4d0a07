/*
 * import.cpp - the import of the plain-text hosts file "\HOSTS" into the
 * active set: one address and host name per line, "#" comments.
 */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>
#include <wctype.h>

#include "store/store.h"
#include "store/target.h"

#define LINE_CAPACITY 256
#define MESSAGE_CAPACITY (LINE_CAPACITY + 64)

/*
 * Reads the next piece of a line, at most the capacity less one.  fgetws
 * puts its terminator right after what it read, so the last element keeps
 * the mark set here unless the read filled the buffer: the piece ends its
 * line when it did not fill the buffer or ends in a newline.  A NUL inside
 * the line ends the text the piece offers, not the line.
 */
static BOOL ReadLinePiece(FILE *file, WCHAR szPiece[LINE_CAPACITY], BOOL *endsLine)
{
    szPiece[LINE_CAPACITY - 1] = L'\n';
    if (fgetws(szPiece, LINE_CAPACITY, file) == NULL)
        return FALSE;
    *endsLine = szPiece[LINE_CAPACITY - 1] != L'\0' || szPiece[LINE_CAPACITY - 2] == L'\n';
    return TRUE;
}

/*
 * Reads and drops what is left of a line longer than the read capacity, so
 * its tail is never taken for a line of its own.  Returns whether anything
 * but the line end was dropped.
 */
static BOOL SkipRestOfLine(FILE *file)
{
    WCHAR szRest[LINE_CAPACITY];
    BOOL dropped = FALSE;
    BOOL endsLine = FALSE;

    while (!endsLine && ReadLinePiece(file, szRest, &endsLine)) {
        if (szRest[0] != L'\n')
            dropped = TRUE;
    }
    return dropped;
}

/* Whether a token read with "%127ls" ended at `end` of the line rather than at its capacity. */
static BOOL TokenEndsAt(LPCWSTR szLine, int end)
{
    return szLine[end] == L'\0' || iswspace(szLine[end]);
}

/*
 * Writes the host of one line that is no comment; returns 1 when an entry
 * was written.  The first two tokens are the address and the host name,
 * anything after them is ignored.  A token longer than the text capacity
 * passes the line over, as does a name that runs into the cut of an overlong
 * line: neither could be stored as it stands in the file.
 */
static int ImportHostLine(LPCWSTR szLine, BOOL lineCut)
{
    WCHAR szAddress[TEXT_CAPACITY];
    WCHAR szHostName[TEXT_CAPACITY];
    int addressEnd = 0, nameEnd = 0;

    if (swscanf(szLine, L"%127ls%n %127ls%n", szAddress, &addressEnd, szHostName, &nameEnd) != 2)
        return 0;
    if (!TokenEndsAt(szLine, addressEnd) || !TokenEndsAt(szLine, nameEnd))
        return 0;
    if (lineCut && szLine[nameEnd] == L'\0')
        return 0;
    return WriteHostEntry(HostSetKeyName(HOST_SET_ACTIVE), szHostName, szAddress);
}

int ImportHostsFile(LPCWSTR path)
{
    WCHAR szLine[LINE_CAPACITY];
    WCHAR szMessage[MESSAGE_CAPACITY];
    FILE *file;
    BOOL lineCut, endsLine;
    int count;

    file = _wfopen(path, L"rt");
    if (file == NULL) {
        FormatText(szMessage, MESSAGE_CAPACITY, L"Cannot open file '%ls'!", path);
        szMessage[MESSAGE_CAPACITY - 1] = L'\0';
        MessageBox(hwndMainDlg, szMessage, szTitle, MB_OK | MB_ICONERROR);
        return 0;
    }
    /* Only entries that were written count; a refused address has shown its own message. */
    count = 0;
    while (!feof(file)) {
        if (!ReadLinePiece(file, szLine, &endsLine))
            break;
        lineCut = FALSE;
        if (!endsLine && !feof(file))
            lineCut = SkipRestOfLine(file);
        if (wcsncmp(szLine, L"#", 1) == 0)
            continue;
        count += ImportHostLine(szLine, lineCut);
    }
    fclose(file);
    if (count > 0) {
        FormatText(szMessage, MESSAGE_CAPACITY, L"Successfully imported %d hosts!", count);
        MessageBox(hwndMainDlg, szMessage, szTitle, MB_OK | MB_ICONINFORMATION);
    }
    return 1;
}
