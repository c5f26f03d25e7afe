// The host library's tables: built at compile time into the program image.
#include "runtime_tables.hpp"

namespace dcl::detail {
namespace {

template <typename Table, void (*build)(Table&)>
struct Built {
    Table table{};
    constexpr Built() { build(table); }
};

constexpr Built<LiteralDecodeTable, buildLiteralDecode> literalDecode;
constexpr Built<CrcTables, buildCrcTables> crc;

}  // namespace

const LiteralDecodeTable& literalDecodeTable() { return literalDecode.table; }
const CrcTables& crcTables() { return crc.table; }

}  // namespace dcl::detail
