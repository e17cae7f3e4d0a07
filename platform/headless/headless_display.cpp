/*
 * Provides a display with no screen or keyboard behind it: it reports the fixed size it was made
 * with, ignores what it is given to present and refuses to wait for input.
 */
#include "headless/headless_display.h"
#include "device/trace.h"

namespace wce
{

namespace
{

class HeadlessDisplay final : public Display
{
  public:
    explicit HeadlessDisplay(SIZE size) : m_size(size) {}
    SIZE ScreenSize() const override { return m_size; }
    bool WaitForInput() override
    {
        WCE_TRACE(Headless, "waiting for input, which never comes");
        return false;
    }
    void Present(const Surface &) override {}

  private:
    SIZE m_size;
};

} // namespace

std::unique_ptr<Display> MakeHeadlessDisplay(SIZE size)
{
    return std::make_unique<HeadlessDisplay>(size);
}

} // namespace wce
