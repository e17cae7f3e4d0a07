/*
 * dialog_units.h - dialog units and the fonts they are measured in.
 *
 * A dialog unit is a quarter of the base width and an eighth of the base
 * height of the dialog's font, in device pixels, as Windows computes them:
 * the width is the extent of "A".."Z" "a".."z" over 52, rounded ((cx / 26
 * + 1) / 2), the height the font's tmHeight.  MapDialogRect maps a
 * rectangle edge by edge; a template's control is placed as Windows places
 * it, its position and its size each scaled with MulDiv.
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
// A control's rectangle from its template's position and size.
RECT MapItem(int x, int y, int cx, int cy, BaseUnits base);
// Pixels back to dialog units, rounding up so the text still fits.
int PixelsToUnitsX(int pixels, BaseUnits base);
int PixelsToUnitsY(int pixels, BaseUnits base);

// The template's font at the screen's resolution, or NULL.
HFONT CreateTemplateFont(const TemplateFont &font);

} // namespace wce::dialog

#endif
