/*
 * Tells what each physical key sends and which group of BIOS rules it falls under, from one
 * constant table whose row number is the key's enumeration value. Compile-time checks on the
 * number and order of the rows tie the table to the enumeration, so a lookup is plain indexing
 * without a search. The list of keys is drawn from the same table and handed out as a view. All of
 * it is constant, so callers may ask in any order and keep what they get.
 */
#include "pc/physical_key.hpp"

#include <array>

namespace pc {
namespace {

using Group = KeyGroup;
using K = PhysicalKey;

// The key stands beside its info so that the row order can be checked and the list of keys built;
// a lookup reads the info alone.
struct Entry {
    PhysicalKey key;
    PhysicalKeyInfo info;
};

// Pause and PrtSc have no entry in the BIOS's translation; the codes here are
// what they send (Pause behind E1h, PrtSc behind E0h), and their rules go by
// the key itself.
constexpr Entry kEntries[] = {
    {K::a, {0x1E, false, Group::typing}},
    {K::b, {0x30, false, Group::typing}},
    {K::c, {0x2E, false, Group::typing}},
    {K::d, {0x20, false, Group::typing}},
    {K::e, {0x12, false, Group::typing}},
    {K::f, {0x21, false, Group::typing}},
    {K::g, {0x22, false, Group::typing}},
    {K::h, {0x23, false, Group::typing}},
    {K::i, {0x17, false, Group::typing}},
    {K::j, {0x24, false, Group::typing}},
    {K::k, {0x25, false, Group::typing}},
    {K::l, {0x26, false, Group::typing}},
    {K::m, {0x32, false, Group::typing}},
    {K::n, {0x31, false, Group::typing}},
    {K::o, {0x18, false, Group::typing}},
    {K::p, {0x19, false, Group::typing}},
    {K::q, {0x10, false, Group::typing}},
    {K::r, {0x13, false, Group::typing}},
    {K::s, {0x1F, false, Group::typing}},
    {K::t, {0x14, false, Group::typing}},
    {K::u, {0x16, false, Group::typing}},
    {K::v, {0x2F, false, Group::typing}},
    {K::w, {0x11, false, Group::typing}},
    {K::x, {0x2D, false, Group::typing}},
    {K::y, {0x15, false, Group::typing}},
    {K::z, {0x2C, false, Group::typing}},
    {K::digit1, {0x02, false, Group::typing}},
    {K::digit2, {0x03, false, Group::typing}},
    {K::digit3, {0x04, false, Group::typing}},
    {K::digit4, {0x05, false, Group::typing}},
    {K::digit5, {0x06, false, Group::typing}},
    {K::digit6, {0x07, false, Group::typing}},
    {K::digit7, {0x08, false, Group::typing}},
    {K::digit8, {0x09, false, Group::typing}},
    {K::digit9, {0x0A, false, Group::typing}},
    {K::digit0, {0x0B, false, Group::typing}},
    {K::minus, {0x0C, false, Group::typing}},
    {K::equals, {0x0D, false, Group::typing}},
    {K::leftBracket, {0x1A, false, Group::typing}},
    {K::rightBracket, {0x1B, false, Group::typing}},
    {K::backslash, {0x2B, false, Group::typing}},
    {K::semicolon, {0x27, false, Group::typing}},
    {K::apostrophe, {0x28, false, Group::typing}},
    {K::grave, {0x29, false, Group::typing}},
    {K::comma, {0x33, false, Group::typing}},
    {K::period, {0x34, false, Group::typing}},
    {K::slash, {0x35, false, Group::typing}},
    {K::intlBackslash, {0x56, false, Group::typing}},
    {K::space, {0x39, false, Group::other}},
    {K::enter, {0x1C, false, Group::other}},
    {K::escape, {0x01, false, Group::other}},
    {K::backspace, {0x0E, false, Group::other}},
    {K::tab, {0x0F, false, Group::other}},
    {K::f1, {0x3B, false, Group::other}},
    {K::f2, {0x3C, false, Group::other}},
    {K::f3, {0x3D, false, Group::other}},
    {K::f4, {0x3E, false, Group::other}},
    {K::f5, {0x3F, false, Group::other}},
    {K::f6, {0x40, false, Group::other}},
    {K::f7, {0x41, false, Group::other}},
    {K::f8, {0x42, false, Group::other}},
    {K::f9, {0x43, false, Group::other}},
    {K::f10, {0x44, false, Group::other}},
    {K::f11, {0x57, false, Group::other}},
    {K::f12, {0x58, false, Group::other}},
    {K::insert, {0x52, true, Group::other}},
    {K::del, {0x53, true, Group::other}},
    {K::home, {0x47, true, Group::other}},
    {K::end, {0x4F, true, Group::other}},
    {K::pageUp, {0x49, true, Group::other}},
    {K::pageDown, {0x51, true, Group::other}},
    {K::up, {0x48, true, Group::other}},
    {K::down, {0x50, true, Group::other}},
    {K::left, {0x4B, true, Group::other}},
    {K::right, {0x4D, true, Group::other}},
    {K::keypadSlash, {0x35, true, Group::other}},
    {K::keypadEnter, {0x1C, true, Group::other}},
    {K::keypadMultiply, {0x37, false, Group::other}},
    {K::keypadMinus, {0x4A, false, Group::other}},
    {K::keypadPlus, {0x4E, false, Group::other}},
    {K::keypad0, {0x52, false, Group::keypad}},
    {K::keypad1, {0x4F, false, Group::keypad}},
    {K::keypad2, {0x50, false, Group::keypad}},
    {K::keypad3, {0x51, false, Group::keypad}},
    {K::keypad4, {0x4B, false, Group::keypad}},
    {K::keypad5, {0x4C, false, Group::keypad}},
    {K::keypad6, {0x4D, false, Group::keypad}},
    {K::keypad7, {0x47, false, Group::keypad}},
    {K::keypad8, {0x48, false, Group::keypad}},
    {K::keypad9, {0x49, false, Group::keypad}},
    {K::keypadDecimal, {0x53, false, Group::keypad}},
    {K::pause, {0x45, false, Group::other}},
    {K::printScreen, {0x37, true, Group::other}},
};

// A key added before `printScreen` without a row here stops the build. The count is taken from
// `printScreen`, so that key must stay last in the enumeration.
static_assert(std::size(kEntries) == kPhysicalKeyCount);

// The table is written by name; its rows must still be in the order of the
// enumeration, since a key's info is found by its value.
constexpr bool inOrder() {
    // The count alone would let two swapped rows through. With the rows of b and c exchanged, row
    // 1 would hold value 2 and the check would fail there.
    for (std::size_t i = 0; i < std::size(kEntries); ++i)
        if (static_cast<std::size_t>(kEntries[i].key) != i) return false;
    return true;
}
static_assert(inOrder());

// Keys and infos alternate in the table, while a span needs the keys side by side, so they are
// copied out at compile time. The order carries over from the rows.
constexpr std::array<PhysicalKey, kPhysicalKeyCount> kAll = [] {
    std::array<PhysicalKey, kPhysicalKeyCount> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = kEntries[i].key;
    return all;
}();

}  // namespace

// The value is used as the index as it stands, so the key must be one of the enumerators; a result
// of `letterKey` or `functionKey` qualifies when its argument was in range. Enter is row 49 and
// keypad Enter row 76: both give make code 1Ch, and only the second is grey. The reference points
// into the constant table and stays valid for the whole run.
const PhysicalKeyInfo& physicalKeyInfo(PhysicalKey key) {
    return kEntries[static_cast<std::size_t>(key)].info;
}

// The span views a constant array that lasts for the whole run, so a caller may hold on to it.
std::span<const PhysicalKey> allPhysicalKeys() {
    return kAll;
}

}  // namespace pc
