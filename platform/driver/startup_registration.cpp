// Built into the start-up library, whose objects are all linked into the
// program, so that FERROWYN_SCENARIO finds the scenario display.
namespace wce::driver
{
void RegisterScenarioDisplay();
}

namespace
{
const bool registered = (wce::driver::RegisterScenarioDisplay(), true);
}
