// Built into the start-up library, whose objects are all linked into the
// program, so that a program started in a terminal finds this display.
namespace wce::terminal
{
void RegisterTerminalDisplay();
}

namespace
{
const bool registered = (wce::terminal::RegisterTerminalDisplay(), true);
}
