// The window tree: parents, owners, siblings in z-order (for child windows
// this is creation order, which is also the dialog tab order), enumeration.
#include "window/directory.h"
#include "window/handles.h"

#include <algorithm>

using namespace wce::window;

namespace
{

const std::vector<HWND> *SiblingList(const Window &w)
{
    if (!IsChildWindow(w))
        return &TopLevelWindows();
    Window *p = Find(w.parent);
    return p ? &p->children : nullptr;
}

BOOL EnumDescendants(const Window &w, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> children = w.children;
    for (HWND child : children) {
        if (!Find(child))
            continue;
        if (!proc(child, lParam))
            return FALSE;
        if (Window *c = Find(child))
            if (!EnumDescendants(*c, proc, lParam))
                return FALSE;
    }
    return TRUE;
}

// Counts the changes that can change what GetDlgItem finds: a child added
// to or removed from its parent, a window's id set, WS_CHILD set or
// cleared.  An answer kept from an unchanged count is still right.
uint64_t childTreeChanges = 0;

// GetDlgItem's answers (below).
struct DlgItemAnswer {
    uint64_t changes = ~uint64_t{0};
    HWND parent = nullptr;
    int id = 0;
    HWND child = nullptr;
};
DlgItemAnswer dlgItemAnswers[8];

// GetDlgItem past its kept answer: the children are searched, and the
// answer found kept in its place.
[[gnu::noinline]] HWND FindDlgItem(HWND parent, int id, DlgItemAnswer &kept)
{
    if (Window *w = Find(parent)) {
        for (HWND child : w->children) {
            Window *c = Find(child);
            if (c && IsChildWindow(*c) && static_cast<int>(c->id) == id) {
                kept = DlgItemAnswer{childTreeChanges, parent, id, child};
                return child;
            }
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

} // namespace

namespace wce::window
{

void SetId(Window &w, UINT_PTR id)
{
    w.id = id;
    ++childTreeChanges;
}

// GetDlgItem reads no bit of a style but WS_CHILD; the client area reads
// the frame's.
void SetStyle(Window &w, DWORD style)
{
    if ((w.style ^ style) & WS_CHILD)
        ++childTreeChanges;
    w.style = style;
    MeasureClient(w); // the frame's bits may have changed
}

void AddChild(Window &parent, HWND child)
{
    parent.children.push_back(child);
    ++childTreeChanges;
}

void RemoveChild(Window &parent, HWND child)
{
    std::erase(parent.children, child);
    ++childTreeChanges;
}

} // namespace wce::window

WINAPI_BEGIN

BOOL WINAPI IsWindow(HWND hWnd)
{
    if (Find(hWnd))
        return TRUE;
    return IsForeign(hWnd) && ForeignWindowAlive(hWnd);
}

HWND WINAPI GetParent(HWND hWnd)
{
    Window *w = Find(hWnd);
    if (!w)
        return nullptr;
    if (IsChildWindow(*w))
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
{
    Window *w = Find(hwnd);
    if (!w)
        return nullptr;
    switch (gaFlags) {
    case GA_PARENT:
        return IsChildWindow(*w) ? w->parent : nullptr;
    case GA_ROOT:
        return RootOf(hwnd);
    case GA_ROOTOWNER: {
        HWND root = RootOf(hwnd);
        for (Window *r = Find(root); r && r->owner; r = Find(r->owner))
            root = r->owner;
        return root;
    }
    default:
        return nullptr;
    }
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    return hWndParent != hWnd && Find(hWnd) && IsDescendant(hWndParent, hWnd);
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    Window *w = Find(hWnd);
    if (!w)
        return nullptr;
    if (uCmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (uCmd == GW_OWNER)
        return IsChildWindow(*w) ? nullptr : w->owner;
    const std::vector<HWND> *siblings = SiblingList(*w);
    if (!siblings || siblings->empty())
        return nullptr;
    auto at = std::find(siblings->begin(), siblings->end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return (at == siblings->end() || at + 1 == siblings->end()) ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return (at == siblings->end() || at == siblings->begin()) ? nullptr : *(at - 1);
    default:
        return nullptr;
    }
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    std::vector<HWND> top = TopLevelWindows();
    for (HWND hwnd : top)
        if (Find(hwnd) && !lpEnumFunc(hwnd, lParam))
            return FALSE;
    return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    Window *p = Find(hWndParent);
    if (!lpEnumFunc)
        return FALSE;
    if (!p)
        return EnumWindows(lpEnumFunc, lParam);
    return EnumDescendants(*p, lpEnumFunc, lParam);
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
    Window *w = Find(hWnd);
    if (!w || !IsChildWindow(*w))
        return 0;
    return static_cast<int>(w->id);
}

// The first child in z-order with that id, for any parent window, as in
// Windows.  It is a question about the window tree, answered from the
// children themselves: the program looks its fields up on every list
// notification, and walking them with GetWindow would search the
// siblings again at every step.
//
// Answers are kept while no child, id or style changed (childTreeChanges):
// the program asks for the same two fields on every row of a fill.  One
// is kept for each value of an id's last three bits, where the ids of a
// dialog's controls mostly differ, so the answer is found without a search.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    DlgItemAnswer &kept = dlgItemAnswers[static_cast<unsigned>(nIDDlgItem) % 8];
    if (kept.changes == childTreeChanges && kept.parent == hDlg && kept.id == nIDDlgItem && hDlg)
        return kept.child;
    return FindDlgItem(hDlg, nIDDlgItem, kept);
}

WINAPI_END
