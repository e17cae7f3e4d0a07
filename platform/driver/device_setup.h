/*
 * device_setup.h - the set-up lines of a scenario: registry keys and
 * values written through the registry API as any program on the device
 * would write them, files put into the device's file store, settings of
 * the emulated device, and faults armed in the registry's storage.
 */
#pragma once

#include "driver/scenario.h"

#include <optional>
#include <string>

namespace wce::driver
{

// Carries out one set-up step; the error message when it could not.
std::optional<std::string> RunSetUpStep(const Step &step);

} // namespace wce::driver
