/*
 * system_classes.cpp - the one list of the classes the system provides.
 * The dialog manager and the controls each register their own class;
 * neither knows the other.
 */
#include "startup/system_classes.h"

#include "controls/controls.h"
#include "dialog/dialog_create.h"

namespace wce
{

namespace
{

constexpr void (*SystemClasses[])() = {
    dialog::RegisterDialogClass,
    controls::RegisterStaticClass,
    controls::RegisterEditClass,
    controls::RegisterButtonClass,
};

} // namespace

void RegisterSystemClasses()
{
    for (auto registerClass : SystemClasses)
        registerClass();
}

} // namespace wce
