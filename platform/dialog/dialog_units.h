/*
 * dialog_units.h - dialog units and the fonts they are measured in.
 *
 * A dialog unit is a quarter of the average character width and an
 * eighth of the line height of the dialog's font.  On the character-cell
 * screen a character is one pixel (cell) wide and high, so four
 * horizontal and eight vertical units make one cell.  Rectangles are
 * mapped edge by edge, rounding as MulDiv does, so that controls that do
 * not overlap in dialog units do not overlap on the screen either.
 */
#ifndef WCE_DIALOG_DIALOG_UNITS_H
#define WCE_DIALOG_DIALOG_UNITS_H

#include "dialog/dialog_state.h"
#include "dialog/template_parser.h"

namespace wce::dialog
{

BaseUnits UnitsOfFont(HFONT font);
BaseUnits SystemUnits();
RECT MapUnits(const RECT &units, BaseUnits base);
// Pixels back to dialog units, rounding up so the text still fits.
int PixelsToUnitsX(int pixels, BaseUnits base);
int PixelsToUnitsY(int pixels, BaseUnits base);

// The template's font at the screen's resolution, or NULL.
HFONT CreateTemplateFont(const TemplateFont &font);

} // namespace wce::dialog

#endif
