/*
 * Reads one string by going down the tree: root, StringFileInfo, its first table, then the node
 * with the wanted key. ReadNode decodes a node into views of the caller's block, and FindChild
 * walks siblings by the `next` it reports. A malformed node met on the way gives nothing.
 */
#include "resource/version_info.h"

#include <algorithm>

namespace wce::resource
{

namespace
{

struct Node {
    std::u16string key;
    Bytes value;    // as stored
    Bytes children; // the rest of the node after the value
};

size_t AlignDword(size_t offset)
{
    return (offset + 3) & ~size_t{3};
}

// Offsets are relative to the block's start, which is DWORD aligned, so
// aligning them aligns the nodes.
std::optional<Node> ReadNode(Bytes block, size_t at, size_t &next)
{
    auto length = ReadWord(block, at);
    auto valueLength = ReadWord(block, at + 2);
    auto type = ReadWord(block, at + 4);
    // The reads before it prove `at` is inside the block, so the subtraction cannot wrap. The
    // minimum of 6 also makes `next` pass `at`, so FindChild always advances.
    if (!length || !valueLength || !type || *length < 6 || *length > block.size() - at)
        return std::nullopt;
    size_t end = at + *length;
    Node node;
    size_t cursor = at + 6;
    for (;; cursor += 2) {
        if (cursor + 2 > end)
            return std::nullopt;
        uint16_t c = *ReadWord(block, cursor);
        if (c == 0)
            break;
        node.key.push_back(static_cast<char16_t>(c));
    }
    cursor = AlignDword(cursor + 2);
    // Type 1 counts the value in characters, others in bytes: length 5 means 10 bytes or 5.
    size_t valueBytes = *type == 1 ? size_t{*valueLength} * 2 : *valueLength;
    if (cursor > end || valueBytes > end - cursor)
        return std::nullopt;
    node.value = block.subspan(cursor, valueBytes);
    // Padding may run past the end of a node without children; the clamp then leaves them empty.
    cursor = std::min(AlignDword(cursor + valueBytes), end);
    node.children = block.subspan(cursor, end - cursor);
    next = AlignDword(end);
    return node;
}

std::optional<Node> FindChild(Bytes children, std::u16string_view key)
{
    size_t at = 0;
    while (at < children.size()) {
        size_t next = 0;
        auto node = ReadNode(children, at, next);
        if (!node)
            return std::nullopt;
        // Keys must match exactly, case included.
        if (node->key == key)
            return node;
        at = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> VersionString(Bytes block, std::u16string_view key)
{
    size_t next = 0;
    auto root = ReadNode(block, 0, next);
    if (!root)
        return std::nullopt;
    auto strings = FindChild(root->children, u"StringFileInfo");
    if (!strings)
        return std::nullopt;
    size_t afterTable = 0;
    auto table = ReadNode(strings->children, 0, afterTable);
    if (!table)
        return std::nullopt;
    auto value = FindChild(table->children, key);
    if (!value)
        return std::nullopt;
    std::u16string text = WideFromUtf16Bytes(value->value);
    // Cuts at the first null, since the stored length may count the terminator.
    if (auto end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    return text;
}

} // namespace wce::resource
