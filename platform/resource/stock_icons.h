/*
 * stock_icons.h - the system's own icons, LoadIconW(NULL, IDI_*): drawn
 * here at 32 by 32 pixels, once each, and shared by every caller.
 */
#ifndef WCE_RESOURCE_STOCK_ICONS_H
#define WCE_RESOURCE_STOCK_ICONS_H

#include "resource/icon.h"

namespace wce::resource
{

// nullptr for an ordinal that is not a stock icon.
const Icon *StockIcon(uint16_t ordinal);

} // namespace wce::resource

#endif
