/*
 * Puts the prefix of its kind before each transcript line and passes it to Write, the one place
 * that touches the stream; Error also sets m_failed, which nothing here clears.
 */
#include "scenario/transcript.h"

namespace wce::driver
{

void Transcript::Echo(std::string_view line)
{
    Write("> " + std::string(line));
}

void Transcript::Print(std::string_view text)
{
    Write("  " + std::string(text));
}

void Transcript::Error(std::string_view message)
{
    m_failed = true;
    Write("  error: " + std::string(message));
}

void Transcript::Exit(int code)
{
    Write("exit " + std::to_string(code));
}

void Transcript::Write(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

} // namespace wce::driver
