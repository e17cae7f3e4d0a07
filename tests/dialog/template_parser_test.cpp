// The dialog template reader, fed bytes written word by word: names as
// ordinals and strings, the font block, DWORD alignment of items, creation
// data, the extended form, and damaged templates refused without reading
// past their end.
#include "dialog/template_parser.h"
#include "test_template.h"

#include "unit_text.h"

#include <gtest/gtest.h>

using namespace dialog_test;
using wce::dialog::ParseDialogTemplate;

namespace
{

// An item's creationData points into the bytes that were parsed, so a test that reads its contents
// must keep its Words in a variable. The tests that pass a temporary look at creationData only to
// see whether it is empty.
std::optional<wce::dialog::DialogTemplate> Parse(const Words &w)
{
    return ParseDialogTemplate(std::span<const uint8_t>(w.Bytes()));
}

// The main dialog's shape: font, string and atom classes, odd-length
// texts that force padding before the next item.
Words MainLike()
{
    Dialog d;
    d.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME;
    d.cx = 258;
    d.cy = 98;
    d.title = u"Ferrowyn";
    d.face = u"Tahoma";
    // Each item lists class, text, id, style, then x, y, width and height. The third names its
    // class by a string where the others use atoms, and the last has an ordinal for its text, the
    // way an icon control names its resource.
    d.items = {
        {kStatic, u"&Host Name:", 1019, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP, 4, 5, 39, 9},
        {kEdit, u"", 109, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 46, 4,
         59, 12},
        {std::u16string(u"SysListView32"), u"List1", 1014, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4,
         22, 208, 70},
        {kButton, u"&Add", 1011, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 220, 4, 33,
         13},
        {kStatic, uint16_t{101}, 0xFFFF, WS_CHILD | WS_VISIBLE | SS_ICON, 5, 4, 20, 20},
    };
    return Write(d);
}

TEST(TemplateParser, ReadsHeaderFontAndItems)
{
    auto t = Parse(MainLike());
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->extended);
    EXPECT_EQ(t->style & DS_CENTER, static_cast<DWORD>(DS_CENTER));
    EXPECT_EQ(t->cx, 258);
    EXPECT_EQ(t->cy, 98);
    EXPECT_TRUE(t->menu.IsNone());
    EXPECT_TRUE(t->windowClass.IsNone());
    EXPECT_EQ(t->title, u"Ferrowyn");
    ASSERT_TRUE(t->font);
    EXPECT_EQ(t->font->pointSize, 8);
    EXPECT_EQ(t->font->face, u"Tahoma");
    ASSERT_EQ(t->items.size(), 5u);

    EXPECT_TRUE(t->items[0].windowClass.IsOrdinal());
    EXPECT_EQ(t->items[0].windowClass.ordinal, kStatic);
    EXPECT_EQ(t->items[0].text.text, u"&Host Name:");
    EXPECT_EQ(t->items[0].id, 1019u);
    EXPECT_EQ(t->items[0].x, 4);
    EXPECT_EQ(t->items[0].cy, 9);

    EXPECT_TRUE(t->items[1].text.IsNone()) << "an empty text is the lone zero word";
    EXPECT_EQ(t->items[1].text.text, u"");
    EXPECT_EQ(t->items[1].style & ES_AUTOHSCROLL, static_cast<DWORD>(ES_AUTOHSCROLL));

    EXPECT_TRUE(t->items[2].windowClass.IsString());
    EXPECT_EQ(t->items[2].windowClass.text, u"SysListView32");
    EXPECT_EQ(t->items[2].text.text, u"List1");

    EXPECT_EQ(t->items[3].id, 1011u);
    EXPECT_EQ(t->items[3].style & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));

    EXPECT_TRUE(t->items[4].text.IsOrdinal());
    EXPECT_EQ(t->items[4].text.ordinal, 101);
    // The plain form stores the id as one word. It must be widened without its sign, so 0xFFFF
    // reads as 65535 and not as -1.
    EXPECT_EQ(t->items[4].id, 0xFFFFu);
    for (const auto &item : t->items) {
        EXPECT_TRUE(item.creationData.empty());
    }
}

TEST(TemplateParser, NamesAsOrdinalsAndStrings)
{
    struct Case {
        const char *what;
        Name menu;
        Name cls;
    };
    // An ordinal takes two words, the 0xFFFF marker and the number, while a string runs to its
    // zero word. Mixing the two kinds means that a wrong length for the menu would also spoil the
    // class and title after it. 0x8002 has its top bit set, to show that ordinals are unsigned.
    const Case cases[] = {
        {"ordinal menu, string class", uint16_t{7}, std::u16string(u"MyDialog")},
        {"string menu, ordinal class", std::u16string(u"MENU1"), uint16_t{0x8002}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Words w;
        // Style, extended style, an item count of zero, then x 1, y 2, width 30 and height 40. The
        // style lacks DS_SETFONT, so no font block follows the title.
        w.D(WS_POPUP).D(0).W(0).W(1).W(2).W(30).W(40);
        PutName(w, c.menu);
        PutName(w, c.cls);
        w.S(u"T");
        auto t = Parse(w);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->font);
        EXPECT_EQ(t->x, 1);
        EXPECT_EQ(t->cy, 40);
        EXPECT_EQ(t->title, u"T");
        if (auto *o = std::get_if<uint16_t>(&c.menu)) {
            EXPECT_TRUE(t->menu.IsOrdinal());
            EXPECT_EQ(t->menu.ordinal, *o);
        } else {
            EXPECT_EQ(t->menu.text, std::get<std::u16string>(c.menu));
        }
        if (auto *o = std::get_if<uint16_t>(&c.cls)) {
            EXPECT_EQ(t->windowClass.ordinal, *o);
        } else {
            EXPECT_EQ(t->windowClass.text, std::get<std::u16string>(c.cls));
        }
    }
}

// Items start on a DWORD boundary: a reader that ignores the padding reads
// the second item's style from the zero word in between.
TEST(TemplateParser, ItemsAreDwordAligned)
{
    // Each further character moves the end of the title by two bytes. Of four consecutive lengths,
    // two therefore end on a DWORD boundary and two need a word of padding, whatever else the
    // header holds.
    for (std::u16string title : {u"", u"A", u"AB", u"ABC"}) {
        SCOPED_TRACE(testing::Message() << "title length " << title.size());
        Dialog d;
        d.title = title;
        d.items = {{kButton, u"x", 1, WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10},
                   {kButton, u"yy", 2, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 1, 2, 3, 4}};
        auto t = Parse(Write(d));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->title, title);
        ASSERT_EQ(t->items.size(), 2u);
        EXPECT_EQ(t->items[1].style, static_cast<DWORD>(WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON));
        EXPECT_EQ(t->items[1].text.text, u"yy");
        EXPECT_EQ(t->items[1].cy, 4);
    }
}

TEST(TemplateParser, UnicodeTextsIncludingSurrogatePairs)
{
    Dialog d;
    // The emoji takes two UTF-16 units, neither of them zero, so a reader that copies words up to
    // the terminator keeps the pair whole.
    d.title = u"Grüße \U0001F600";
    d.items = {{kStatic, std::u16string(u"\u00C4rger \U00010348"), 5, WS_CHILD, 0, 0, 8, 8}};
    auto t = Parse(Write(d));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, u"Grüße \U0001F600");
    EXPECT_EQ(t->items[0].text.text, u"\u00C4rger \U00010348");
}

TEST(TemplateParser, CreationDataIncludesItsSizeWord)
{
    Words w;
    // The header ends at byte 24: 18 bytes of fixed fields, then one zero word each for menu,
    // class and the empty title. The first item can follow without padding.
    w.D(WS_POPUP).D(0).W(2).W(0).W(0).W(50).W(50).W(0).W(0).S(u"");
    w.Align().D(WS_CHILD).D(0).W(0).W(0).W(5).W(5).W(10).Ord(kButton).S(u"a");
    w.W(6).W(0xAAAA).W(0xBBBB); // six bytes of creation data, size word included
    w.Align().D(WS_CHILD).D(0).W(0).W(0).W(5).W(5).W(11).Ord(kButton).S(u"b").W(0);
    auto t = Parse(w);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->items.size(), 2u);
    ASSERT_EQ(t->items[0].creationData.size(), 6u);
    // Bytes 0 and 1 are the size word, so the data begins at index 2 and its last byte is at index
    // 5.
    EXPECT_EQ(t->items[0].creationData[2], 0xAA);
    EXPECT_EQ(t->items[0].creationData[5], 0xBB);
    // Shows that the reader resumed at the right place. The first item's size word is at byte 50,
    // and six bytes from there end at 56, where the second item starts. Counting the six from
    // behind the size word would give 58, aligned to 60, and this id would be misread.
    EXPECT_EQ(t->items[1].id, 11u);
    EXPECT_EQ(t->items[1].text.text, u"b");
}

TEST(TemplateParser, ExtendedTemplate)
{
    Words w;
    // A first word of 1 followed by 0xFFFF marks the extended form. Next come the help id and the
    // extended style, which here stands before the style, the reverse of the plain form.
    w.W(1).W(0xFFFF).D(0).D(WS_EX_CONTROLPARENT).D(WS_POPUP | DS_SETFONT);
    w.W(1).W(3).W(4).W(100).W(60).W(0).W(0).S(u"Ex");
    // The extended font block has a weight, an italic byte and a character set byte between the
    // point size and the face.
    w.W(9).W(FW_BOLD).B(1).B(0).S(u"Tahoma");
    // The id is a full DWORD in this form. 0x12345 does not fit in 16 bits, so a reader that took
    // only a word would be caught.
    w.Align().D(77).D(0).D(WS_CHILD | BS_PUSHBUTTON).W(1).W(2).W(30).W(12).D(0x12345);
    // Here the count leaves out its own word, unlike the plain form: 2 means two bytes of data,
    // and creationData holds just those.
    w.Ord(kButton).S(u"OK").W(2).W(0xCCCC); // two bytes after the count
    auto t = Parse(w);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->extended);
    EXPECT_EQ(t->exStyle, static_cast<DWORD>(WS_EX_CONTROLPARENT));
    EXPECT_EQ(t->x, 3);
    EXPECT_EQ(t->title, u"Ex");
    ASSERT_TRUE(t->font);
    EXPECT_EQ(t->font->pointSize, 9);
    EXPECT_EQ(t->font->weight, FW_BOLD);
    EXPECT_EQ(t->font->italic, 1);
    EXPECT_EQ(t->font->face, u"Tahoma");
    ASSERT_EQ(t->items.size(), 1u);
    EXPECT_EQ(t->items[0].helpId, 77u);
    EXPECT_EQ(t->items[0].id, 0x12345u);
    EXPECT_EQ(t->items[0].text.text, u"OK");
    EXPECT_EQ(t->items[0].creationData.size(), 2u);
}

// Every proper prefix of a good template is refused, read from a buffer of
// exactly that size (AddressSanitizer sees any read past it).
TEST(TemplateParser, EveryTruncationIsRefused)
{
    Words w = MainLike();
    // A reference into w, so the template has to stay in a named variable for as long as the loop
    // runs.
    const auto &all = w.Bytes();
    // The whole template must parse first; if it were refused too, the loop below would prove
    // nothing.
    ASSERT_TRUE(ParseDialogTemplate(std::span<const uint8_t>(all)));
    // Starts at zero, so the empty buffer is covered. The test needs a template that ends with its
    // last item's size word: with padding after that, a prefix lacking only the padding would be
    // complete and rightly accepted.
    for (size_t n = 0; n < all.size(); ++n) {
        std::vector<uint8_t> prefix(all.begin(), all.begin() + static_cast<long>(n));
        EXPECT_FALSE(ParseDialogTemplate(std::span<const uint8_t>(prefix)))
            << "prefix of " << n << " of " << all.size() << " bytes";
    }
}

TEST(TemplateParser, DamagedTemplatesAreRefused)
{
    struct Case {
        const char *what;
        Words bytes;
    };
    // The header promises three items but a single complete one follows, so the reader runs out of
    // bytes at the start of the second.
    Words moreItemsThanWritten;
    moreItemsThanWritten.D(WS_POPUP).D(0).W(3).W(0).W(0).W(10).W(10).W(0).W(0).S(u"x");
    moreItemsThanWritten.Align().D(WS_CHILD).D(0).W(0).W(0).W(1).W(1).W(1).Ord(kButton).S(u"a").W(
        0);
    Words unterminatedTitle;
    unterminatedTitle.D(WS_POPUP).D(0).W(0).W(0).W(0).W(10).W(10).W(0).W(0).W('a').W('b');
    // The item count is zero and the rest of the header is sound, so the missing zero word after
    // the title is the only damage.
    Words creationDataPastEnd;
    creationDataPastEnd.D(WS_POPUP).D(0).W(1).W(0).W(0).W(10).W(10).W(0).W(0).S(u"");
    creationDataPastEnd.Align().D(WS_CHILD).D(0).W(0).W(0).W(1).W(1).W(1).Ord(kButton).S(u"");
    // The size word claims 400 bytes, yet only one more word follows it.
    creationDataPastEnd.W(400).W(1);
    Words fontWithoutFace;
    fontWithoutFace.D(WS_POPUP | DS_SETFONT).D(0).W(0).W(0).W(0).W(10).W(10).W(0).W(0).S(u"");
    // DS_SETFONT announces a font block, but the bytes stop after the point size.
    fontWithoutFace.W(8);
    Words ordinalWithoutNumber;
    // The menu begins with the ordinal marker and the number that should come next is absent.
    ordinalWithoutNumber.D(WS_POPUP).D(0).W(0).W(0).W(0).W(10).W(10).W(0xFFFF);
    const Case cases[] = {
        {"more items than written", moreItemsThanWritten},
        {"title without terminator", unterminatedTitle},
        {"creation data past the end", creationDataPastEnd},
        {"font without face", fontWithoutFace},
        {"ordinal marker at the end", ordinalWithoutNumber},
        {"empty", Words()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Copied into a vector made to measure, so that the buffer ends with the template's last
        // byte and a sanitizer can notice any read beyond it.
        std::vector<uint8_t> exact = c.bytes.Bytes();
        EXPECT_FALSE(ParseDialogTemplate(std::span<const uint8_t>(exact)));
    }
}

TEST(TemplateParser, ClassAtoms)
{
    EXPECT_TEXT_EQ(wce::dialog::ClassNameOfAtom(0x0080), u"button");
    EXPECT_TEXT_EQ(wce::dialog::ClassNameOfAtom(0x0081), u"edit");
    EXPECT_TEXT_EQ(wce::dialog::ClassNameOfAtom(0x0082), u"static");
    EXPECT_TEXT_EQ(wce::dialog::ClassNameOfAtom(0x0083), u"listbox");
    EXPECT_TEXT_EQ(wce::dialog::ClassNameOfAtom(0x0084), u"scrollbar");
    EXPECT_TEXT_EQ(wce::dialog::ClassNameOfAtom(0x0085), u"combobox");
    // The predefined classes end at 0x0085. The first atom after them has no name, and the answer
    // is null, not an empty string.
    EXPECT_EQ(wce::dialog::ClassNameOfAtom(0x0086), nullptr);
}

} // namespace
