/*
 * Tests the datapacket form: writing a RecordSet to XML text or a file, and reading it back into a
 * RecordSet. Most tests build a table with emptyTable and appendRow, write it with
 * datapacketToString or saveDatapacket, then compare the exact bytes and the values that reload or
 * loadDatapacket give back. Other tests feed hand-written XML to loadDatapacketFromString to check
 * declaration handling, layout variants, change logs and Base64 binaries. They also check that bad
 * input raises DatapacketError naming the file, line, record or field, and leaves the target table
 * as it was. The DatapacketFile fixture gives each file test its own temporary directory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "config/encoding.h"
#include "data/datapacket.h"

using namespace tcese;
namespace fs = std::filesystem;

namespace {

// The seven fields of the log table, in the order that EmptyLogHasItsSevenFieldsAndEmptyRowdata
// expects in the written FIELDS element. Several tests rebuild it for each comparison, so each
// call returns a fresh vector.
std::vector<FieldDef> logFields() {
    return {{"ARQUIVO", FieldType::String, 50},
            {"STATUS", FieldType::String, 100},
            {"LINHA", FieldType::Int32},
            {"DESCRICAO", FieldType::String, 5000},
            {"RESOLVER", FieldType::String, 5000},
            {"DATA", FieldType::Date},
            {"HORA", FieldType::Time}};
}

// createDataSet is called only after every field has been added, so the returned table is open
// with its full layout and no rows. Rows appended after this are written with RowState="4", as
// FieldFlagsDecimalsAndRowState shows.
RecordSet emptyTable(const std::vector<FieldDef>& defs, std::string name = "T") {
    RecordSet rs(std::move(name));
    for (const auto& d : defs) rs.addField(d);
    rs.createDataSet();
    return rs;
}

// Values are set by position: values[i] goes to field i. A shorter list leaves the remaining
// fields unset, which is null when written. The Value type decides how each field converts it, so
// a string can be given to an Int32 field and only fails when the table is written.
void appendRow(RecordSet& rs, const std::vector<Value>& values) {
    rs.append();
    for (std::size_t i = 0; i < values.size(); ++i) rs.field(static_cast<int>(i)).setValue(values[i]);
    rs.post();
}

// Round trip through the text form only, with no file, so a test sees exactly what the reader
// makes of the writer's output. The result takes its name from this helper, not from rs.
RecordSet reload(const RecordSet& rs) {
    RecordSet back("BACK");
    loadDatapacketFromString(back, datapacketToString(rs));
    return back;
}

// Binary mode keeps CR LF pairs and high bytes exactly as saved, which the byte-level checks on
// written files depend on.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes raw bytes with no encoding change, so tests can plant files in a chosen encoding or
// content that is not XML.
void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test using this fixture gets a directory of its own, created before the test and removed
// after it, so file names such as LOG032007.XML cannot clash between tests or between parallel
// runs.
class DatapacketFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates concurrent test processes, and the static atomic counter
        // separates tests within one process, so no two SetUp calls share a directory.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() / ("tcese_dp_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    // The error_code overload of remove_all is used so a cleanup failure cannot throw out of
    // TearDown and hide the test's own result.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// The exact declaration the writer puts first. It has no encoding attribute, although the text
// after it is Windows-1252, and tests use it both to check output and to build input in the
// program's own form.
constexpr std::string_view kDecl = "<?xml version=\"1.0\" standalone=\"yes\"?>";

}  // namespace

// Each case is checked three ways: the escape function alone, the attribute text inside a written
// datapacket, and the string read back. Characters Windows-1252 can hold become one byte each,
// while the rest become decimal character references of their code points, for example 322 and
// 128512.
TEST(DatapacketEscape, EachCharacterOfTheTableAndBeyondCp1252) {
    const struct {
        const char* text;
        const char* written;
        // clang-format off
    } cases[] = {
        {"a<b>c", "a&lt;b&gt;c"},
        {"P&D", "P&amp;D"},
        {"'x'", "&apos;x&apos;"},
        {"\"x\"", "&quot;x&quot;"},
        {"1\r\n2", "1&#013;&#010;2"},
        {"a\tb", "a&#009;b"},
        {"C:\\VORA", "C:&#092;VORA"},
        {"JOSÉ €", "JOS\xC9 \x80"},
        {"plain text 123 =;/", "plain text 123 =;/"},
        {"ł", "&#322;"},       // not in Windows-1252
        {"ok 😀", "ok &#128512;"},  // nor is an emoji
    };
    // clang-format on
    for (const auto& c : cases) {
        // The expected strings show the reference form: a tab becomes &#009; and CR LF becomes
        // &#013;&#010;, always padded to three digits below 100. The backslash is escaped too,
        // although XML does not require it.
        EXPECT_EQ(escapeDatapacketValue(c.text), c.written) << c.text;
        RecordSet rs = emptyTable({{"T", FieldType::String, 20}});
        appendRow(rs, {std::string(c.text)});
        const std::string xml = datapacketToString(rs);
        // Searching for the complete T="..." text proves the escaped value is the whole attribute
        // value, with nothing added around it.
        EXPECT_NE(xml.find(std::string("T=\"") + c.written + "\""), std::string::npos) << xml;
        RecordSet back = reload(rs);
        EXPECT_EQ(back.field("T").asString(), c.text);
    }
}

// XML 1.0 cannot carry most characters below 0x20, even as references, so the writer refuses them
// instead of writing a file no parser would accept.
TEST(DatapacketEscape, ControlCharactersXmlCannotCarryAreRefused) {
    EXPECT_THROW(escapeDatapacketValue(std::string("a\x01", 2)), DatapacketError);
    EXPECT_THROW(escapeDatapacketValue(std::string("a\0b", 3)), DatapacketError);
    // A lead byte with no continuation byte after it at the end of the string is not valid UTF-8,
    // so it cannot be mapped to Windows-1252 and is refused like a control character.
    EXPECT_THROW(escapeDatapacketValue("bad \xC3"), DatapacketError);  // broken UTF-8

    RecordSet rs = emptyTable({{"A", FieldType::String, 10}, {"DESCRICAO", FieldType::String, 10}});
    appendRow(rs, {std::string("ok"), std::string("ok")});
    // The bad byte is placed in the second row and a named field, so the message can be checked
    // for the record number counted from 1, the field name and the byte in hexadecimal.
    appendRow(rs, {std::string("ok"), std::string("x\x1Ay")});
    try {
        datapacketToString(rs);
        FAIL() << "no error";
    } catch (const DatapacketError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("registro 2"), std::string::npos) << m;
        EXPECT_NE(m.find("DESCRICAO"), std::string::npos) << m;
        EXPECT_NE(m.find("0x1A"), std::string::npos) << m;
    }
}

// Compares the whole output byte for byte: the declaration, CR LF after it and at the end, field
// order, and an empty but present ROWDATA element.
TEST(DatapacketLayout, EmptyLogHasItsSevenFieldsAndEmptyRowdata) {
    RecordSet log = emptyTable(logFields(), "CdsLog");
    // Integer, date and time fields carry no WIDTH attribute; only the string fields do.
    const std::string expected = std::string(kDecl) +
                                 "\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                 "<FIELD attrname=\"ARQUIVO\" fieldtype=\"string\" WIDTH=\"50\"/>"
                                 "<FIELD attrname=\"STATUS\" fieldtype=\"string\" WIDTH=\"100\"/>"
                                 "<FIELD attrname=\"LINHA\" fieldtype=\"i4\"/>"
                                 "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"5000\"/>"
                                 "<FIELD attrname=\"RESOLVER\" fieldtype=\"string\" WIDTH=\"5000\"/>"
                                 "<FIELD attrname=\"DATA\" fieldtype=\"date\"/>"
                                 "<FIELD attrname=\"HORA\" fieldtype=\"time\"/>"
                                 "</FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>\r\n";
    EXPECT_EQ(datapacketToString(log), expected);

    // Reading an empty datapacket must still give an open table with all seven fields, so a log
    // with no entries can be loaded and appended to.
    RecordSet back = reload(log);
    EXPECT_TRUE(back.active());
    EXPECT_EQ(back.recordCount(), 0);
    ASSERT_EQ(back.fieldCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(back.fields()[i].name, logFields()[i].name);
        EXPECT_EQ(back.fields()[i].type, logFields()[i].type);
        EXPECT_EQ(back.fields()[i].width, logFields()[i].width);
    }
}

// Field flags are written as attributes only when set, in the order readonly, required, hidden,
// linkfield. A Fixed field writes both WIDTH and DECIMALS.
TEST(DatapacketLayout, FieldFlagsDecimalsAndRowState) {
    FieldDef key{"CODIGO", FieldType::Int32};
    key.readonly = key.required = key.hidden = key.linkfield = true;
    RecordSet rs = emptyTable({key, {"VALOR", FieldType::Fixed, 15, 2}});
    // -0.5 checks that a negative value with no integer digits is written with its leading zero
    // and sign.
    appendRow(rs, {std::int64_t{7}, Decimal::parse("-0.5")});
    const std::string xml = datapacketToString(rs);
    EXPECT_NE(xml.find("<FIELD attrname=\"CODIGO\" fieldtype=\"i4\" readonly=\"true\" required=\"true\" "
                       "hidden=\"true\" linkfield=\"true\"/>"
                       "<FIELD attrname=\"VALOR\" fieldtype=\"fixed\" WIDTH=\"15\" DECIMALS=\"2\"/>"),
              std::string::npos)
        << xml;
    // Appended to a table created empty: a pending insert.
    EXPECT_NE(xml.find("<ROWDATA><ROW RowState=\"4\" CODIGO=\"7\" VALOR=\"-0.5\"/></ROWDATA>"), std::string::npos)
        << xml;

    // The flags and DECIMALS must survive the reload, not only the field names and types.
    RecordSet back = reload(rs);
    const FieldDef& k = back.fields()[0];
    EXPECT_TRUE(k.readonly && k.required && k.hidden && k.linkfield);
    EXPECT_EQ(back.fields()[1].decimals, 2);
    // The reader takes a row written with RowState="4" as a plain unchanged record, so the loaded
    // table has no pending changes of its own.
    EXPECT_EQ(back.rows()[0].state, RowState::Unchanged);
    // Once merged, rows are no longer pending inserts.
    back.mergeChangeLog();
    // After mergeChangeLog the row is written with no RowState attribute, directly after ROW.
    EXPECT_NE(datapacketToString(back).find("<ROW CODIGO=\"7\""), std::string::npos);
}

// One case for each field type and for the edge values of its text form. Time is written as hours,
// minutes, seconds and then three digits of milliseconds with no separator, so 08:05:07 and 250 ms
// give 08:05:07250. A DateTime with a zero time writes only the date; otherwise the date, a T,
// then the time in the same form. Blobs are Base64: the bytes 00 FF 41 split into the six-bit
// groups 0, 15, 61, 1, which give AP9B.
TEST(DatapacketTypes, EveryTypeIsWrittenAsTheLayoutSaysAndReadsBack) {
    const struct {
        FieldDef def;
        Value value;
        const char* written;
    } cases[] = {
        {{"S", FieldType::String, 10}, std::string("abc"), "abc"},
        {{"S", FieldType::Int16}, std::int64_t{-5}, "-5"},
        {{"S", FieldType::Int32}, std::int64_t{2147483647}, "2147483647"},
        {{"S", FieldType::Int64}, std::int64_t{-9000000000}, "-9000000000"},
        {{"S", FieldType::Float}, 0.1, "0.1"},
        {{"S", FieldType::Float}, -2.5e-7, "-2.5e-07"},
        {{"S", FieldType::Fixed, 15, 2}, Decimal::parse("-1234.56"), "-1234.56"},
        {{"S", FieldType::Fixed, 15, 2}, Decimal::parse("0.05"), "0.05"},
        {{"S", FieldType::FixedFMT, 15, 2}, Decimal::parse("100"), "100"},
        {{"S", FieldType::Boolean}, true, "TRUE"},
        {{"S", FieldType::Boolean}, false, "FALSE"},
        {{"S", FieldType::Date}, makeDate(2008, 1, 31), "20080131"},
        {{"S", FieldType::Time}, TimeOfDay::of(8, 5, 7, 250), "08:05:07250"},
        {{"S", FieldType::Time}, TimeOfDay::of(10, 22, 33), "10:22:33000"},
        {{"S", FieldType::Time}, TimeOfDay::of(0, 0, 0), "00:00:00000"},
        {{"S", FieldType::DateTime}, DateTime{makeDate(2007, 3, 1), {}}, "20070301"},
        {{"S", FieldType::DateTime},
         DateTime{makeDate(2007, 3, 1), TimeOfDay::of(23, 59, 59, 999)},
         "20070301T23:59:59999"},
        {{"S", FieldType::SQLDateTime},
         DateTime{makeDate(1999, 12, 31), TimeOfDay::of(0, 0, 1)},
         "19991231T00:00:01000"},
        {{"S", FieldType::Memo}, std::string("linha 1\r\nlinha 2"), "linha 1&#013;&#010;linha 2"},
        {{"S", FieldType::Blob}, std::string("\x00\xFF\x41", 3), "AP9B"},
        {{"S", FieldType::Blob}, std::string("\xFB\xEF", 2), "++8="},
        {{"S", FieldType::Blob}, std::string("\x00", 1), "AA=="},
        {{"S", FieldType::Blob}, std::string(), ""},
    };
    // Each case writes a one-field table and checks the written attribute, then reads it back and
    // checks type, width, decimals and the value, so a form the writer produces that the reader
    // cannot parse fails here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        RecordSet rs = emptyTable({c.def});
        appendRow(rs, {c.value});
        const std::string xml = datapacketToString(rs);
        // Matching the closing /> proves S is the last attribute and that nothing follows the
        // value.
        EXPECT_NE(xml.find(std::string(" S=\"") + c.written + "\"/>"), std::string::npos) << xml;

        RecordSet back = reload(rs);
        ASSERT_EQ(back.recordCount(), 1);
        EXPECT_EQ(back.fields()[0].type, c.def.type);
        EXPECT_EQ(back.fields()[0].width, c.def.width);
        EXPECT_EQ(back.fields()[0].decimals, c.def.decimals);
        // Comparing Values, and not strings, checks the loaded alternative as well: an Int16 field
        // must come back as std::int64_t -5, and a Float as the same double.
        EXPECT_EQ(back.valueAt(0, 0), c.value);
    }
}

// The field's type, not the kind of Value stored, decides the written form. A DateTime in a Date
// field loses its time, an integer in a string field is written as its digits, and an empty string
// in a Date field becomes null.
TEST(DatapacketTypes, ValuesOfAnotherKindAreConvertedByTheField) {
    const struct {
        FieldDef def;
        Value value;
        const char* written;  // nullptr: absent (NULL)
    } cases[] = {
        {{"S", FieldType::Date}, DateTime{makeDate(2007, 1, 2), TimeOfDay::of(5, 0, 0)}, "20070102"},
        {{"S", FieldType::DateTime}, makeDate(2007, 1, 2), "20070102"},
        {{"S", FieldType::Int32}, std::string("12"), "12"},
        {{"S", FieldType::Fixed, 15, 2}, std::int64_t{3}, "3"},
        {{"S", FieldType::String, 10}, std::int64_t{42}, "42"},
        {{"S", FieldType::Date}, std::string(""), nullptr},
    };
    for (const auto& c : cases) {
        RecordSet rs = emptyTable({c.def});
        appendRow(rs, {c.value});
        const std::string xml = datapacketToString(rs);
        // A null value is written as no attribute at all, so the row holds only RowState="4".
        if (c.written)
            EXPECT_NE(xml.find(std::string(" S=\"") + c.written + "\""), std::string::npos) << xml;
        else
            EXPECT_NE(xml.find("<ROW RowState=\"4\"/>"), std::string::npos) << xml;
    }
    // A text value that does not parse as the field's integer type is refused when the table is
    // written, not when it is set.
    RecordSet bad = emptyTable({{"QTD", FieldType::Int32}});
    appendRow(bad, {std::string("doze")});
    EXPECT_THROW(datapacketToString(bad), DatapacketError);
}

// Null and empty text are kept apart: a null value leaves the attribute out, while an empty string
// writes ARQUIVO="", and each comes back the way it went in.
TEST(DatapacketTypes, NullStaysAbsentAndEmptyTextStaysEmpty) {
    RecordSet rs = emptyTable(logFields());
    // LINHA gets 3, RESOLVER gets "x", ARQUIVO gets empty text, and every other field is null.
    appendRow(rs, {std::string(""), std::monostate{}, std::int64_t{3}, std::monostate{}, std::string("x"),
                   std::monostate{}, std::monostate{}});
    const std::string xml = datapacketToString(rs);
    // Attributes follow field order and leave out every null field, so the row holds exactly these
    // three.
    EXPECT_NE(xml.find("<ROW RowState=\"4\" ARQUIVO=\"\" LINHA=\"3\" RESOLVER=\"x\"/>"), std::string::npos) << xml;

    RecordSet back = reload(rs);
    // The empty ARQUIVO value must come back as non-null empty text, not as null.
    EXPECT_FALSE(back.field("ARQUIVO").isNull());
    EXPECT_EQ(back.field("ARQUIVO").asString(), "");
    EXPECT_TRUE(back.field("STATUS").isNull());
    EXPECT_TRUE(back.field("DESCRICAO").isNull());
    EXPECT_TRUE(back.field("DATA").isNull());
    EXPECT_TRUE(back.field("HORA").isNull());
}

// Field names that are not valid XML attribute names are written under a substitute attrname, with
// the real name in fieldname. The test expects a blank and # each to become an underscore.
TEST(DatapacketNames, NamesThatAreNotXmlNamesTravelAsFieldname) {
    RecordSet rs = emptyTable({{"NUM DOC", FieldType::String, 10},
                               {"VALOR#", FieldType::Int32},
                               {"NUM_DOC", FieldType::Int32},   // collides with the first one's attrname
                               {"RowState", FieldType::Int32},  // collides with the row-state attribute
                               {"1º PRAZO", FieldType::Int32},
                               {"SITUAÇÃO", FieldType::Int32}});  // a name of its own, in Windows-1252
    // Field 1 is a string and the others are Int32, so each value matches the type of its field.
    appendRow(
        rs, {std::string("A-1"), std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}});
    // A parameter's name too; one Windows-1252 cannot spell, or that would not be read
    // back as that one name (º is a name letter only in expat's ISO-8859-1), is left out.
    rs.setParams({{"SITUAÇÃO", "1"}, {"ORDEMš", "2"}, {"ИМЯ", "3"}, {"NºDOC", "4"}, {"A B", "5"}, {"X=\"1\" Y", "6"}});
    // A name Windows-1252 can spell and that is already a valid XML name is written as it is, as
    // one byte per character, with no fieldname attribute.
    const std::string xml = datapacketToString(rs);
    EXPECT_NE(xml.find("<FIELD fieldname=\"NUM DOC\" attrname=\"NUM_DOC\" fieldtype=\"string\" WIDTH=\"10\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<FIELD fieldname=\"VALOR#\" attrname=\"VALOR_\" fieldtype=\"i4\"/>"), std::string::npos) << xml;

    EXPECT_NE(xml.find("<FIELD attrname=\"SITUA\xC7\xC3O\" fieldtype=\"i4\"/>"), std::string::npos) << xml;
    // Only the two parameters that keep their name through Windows-1252 and a reload are written;
    // the other four are left out of PARAMS.
    EXPECT_NE(xml.find("<PARAMS SITUA\xC7\xC3O=\"1\" ORDEM\x9A=\"2\"/>"), std::string::npos) << xml;

    RecordSet back = reload(rs);
    // The loaded parameters match what was written, so the four left out are gone and are not
    // renamed or mangled.
    EXPECT_EQ(back.params(), (RecordSet::Params{{"SITUAÇÃO", "1"}, {"ORDEMš", "2"}}));
    ASSERT_EQ(back.fieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(back.fields()[i].name, rs.fields()[i].name);
        EXPECT_EQ(back.valueAt(0, i), rs.valueAt(0, i)) << rs.fields()[i].name;
    }
}

// Expects both readings to be refused: the file is taken as Windows-1252 whatever its label, so
// the parameter name fails as an XML name with or without a UTF-8 mark in front.
TEST(DatapacketNames, Iso88591FileIsReadAsWindows1252WithOrWithoutAMark) {
    // º is a name letter in expat's ISO-8859-1 table only, not in the Windows-1252 the
    // program reads its own form with: had the mark let the first reading through, the
    // file written from it would be refused.
    const std::string head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"COD\" fieldtype=\"i4\"/>"
                             "</FIELDS><PARAMS ";
    const std::string tail = "=\"1\" LCID=\"1046\"/></METADATA><ROWDATA><ROW COD=\"7\"/></ROWDATA></DATAPACKET>";
    // The parameter name is built from the head, a byte pair and the tail, so the only difference
    // between the two readings is the mark in front of the declaration.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>" + head +
                               "LCI\xFF\xBA" + "D" + tail;

    // Labelled ISO-8859-1, the file is read as Windows-1252, with or without a UTF-8 mark.
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        // A default-constructed RecordSet is enough here because the load must fail before any
        // table is built.
        RecordSet rs;
        EXPECT_THROW(loadDatapacketFromString(rs, mark + latin1), DatapacketError) << mark.size();
    }

}

// The same row must read back as the same text whatever form the declaration takes. A UTF-8 label
// decodes as UTF-8, while the program's own form, an ISO-8859-1 label even behind a UTF-8 mark,
// and no declaration at all are each read as Windows-1252.
TEST(DatapacketRead, DeclarationFormsAndCharacterReferences) {
    const std::string body =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"30\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA><ROW NOME=\"";
    const struct {
        const char* what;
        std::string bytes;
        const char* nome;
    } cases[] = {
        {"program's form, Windows-1252", std::string(kDecl) + body + "CONCEI\xC7\xC3O \x80\"/></ROWDATA></DATAPACKET>",
         "CONCEIÇÃO €"},
        {"UTF-8 declared",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + body +
             "CONCEIÇÃO €\"/></ROWDATA></DATAPACKET>",
         "CONCEIÇÃO €"},
        {"UTF-8 mark before an ISO-8859-1 declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body + "CONCEI\xC7\xC3O \x80\"/></ROWDATA></DATAPACKET>",
         "CONCEIÇÃO €"},
        {"no declaration", body + "JOS\xC9\"/></ROWDATA></DATAPACKET>", "JOSÉ"},
        {"references", std::string(kDecl) + body + "&#128512;&#x142;&#13;&#10;&lt;\"/></ROWDATA></DATAPACKET>",
         "😀ł\r\n<"},
    };
    // ASSERT_NO_THROW stops this test at the first form that fails to load, before the name is
    // compared on a table that was never read.
    for (const auto& c : cases) {
        RecordSet rs;
        ASSERT_NO_THROW(loadDatapacketFromString(rs, c.bytes)) << c.what;
        EXPECT_EQ(rs.field("NOME").asString(), c.nome) << c.what;
    }
}

// The reader must give the same values for the compact form and for a form with indentation,
// reordered attributes, comma decimals, mixed-case booleans, and unknown attributes and elements,
// which are ignored.
TEST(DatapacketRead, LayoutVariantsGiveTheSameTable) {
    const std::string compact =
        std::string(kDecl) +
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"COD\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"VAL\" fieldtype=\"fixed\" WIDTH=\"15\" DECIMALS=\"2\"/><FIELD attrname=\"OK\" "
        "fieldtype=\"boolean\"/><FIELD attrname=\"F\" fieldtype=\"r8\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW COD=\"1\" VAL=\"10.5\" OK=\"TRUE\" F=\"1.5\"/><ROW COD=\"2\" VAL=\"-3\" OK=\"FALSE\"/></ROWDATA>"
        "</DATAPACKET>";
    // Blanks and line breaks everywhere, row state, attributes out of field order,
    // comma decimals, booleans in any case, unknown attributes and elements.
    const std::string pretty = std::string(kDecl) +
                               "\r\n<DATAPACKET Version=\"2.0\">\r\n  <METADATA>\r\n    <FIELDS>\r\n"
                               "      <FIELD attrname=\"COD\" fieldtype=\"i4\"/>\r\n"
                               "      <FIELD attrname=\"VAL\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>\n"
                               "      <FIELD attrname=\"OK\" fieldtype=\"boolean\"/>\n\t<FIELD attrname=\"F\" "
                               "fieldtype=\"r8\" SUBTYPE=\"Money\"/>\n"
                               "    </FIELDS>\n    <PARAMS LCID=\"1046\"/>\n  </METADATA>\n  <ROWDATA>\n"
                               "    <ROW RowState=\"4\" OK=\"true\" VAL=\"10,5\" COD=\"1\" F=\"1,5\" EXTRA=\"x\"/>\n"
                               "    <ROW RowState=\"4\" COD=\"2\" VAL=\"-3.00\" OK=\"False\"><X/></ROW>\n"
                               "  </ROWDATA>\n</DATAPACKET>\n";
    // Two separate tables, so each layout is read on its own and the values are compared field by
    // field.
    RecordSet a, b;
    loadDatapacketFromString(a, compact);
    loadDatapacketFromString(b, pretty);
    ASSERT_EQ(a.recordCount(), 2);
    ASSERT_EQ(b.recordCount(), 2);
    EXPECT_EQ(a.fields()[1].width, 15);
    EXPECT_EQ(b.fields()[1].decimals, 2);
    // Four fields by two rows; the fourth field of the second row is absent in both forms and must
    // be null in both.
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 4; ++f) EXPECT_EQ(a.valueAt(r, f), b.valueAt(r, f)) << r << "," << f;
    // 10,5 in the pretty form and 10.5 in the compact one must give this same Decimal.
    EXPECT_EQ(std::get<Decimal>(a.valueAt(0, 1)), Decimal::parse("10.5"));
    EXPECT_TRUE(isNull(a.valueAt(1, 3)));
}

// When both are present, fieldname gives the field's name and attrname only the attribute that
// holds its values in each ROW. The test also expects a string.uni WIDTH of 8 to give a width of
// 4, and i8 to give Int64.
TEST(DatapacketRead, FieldnameGivesTheNameAndAttrnameTheAttribute) {
    const std::string xml =
        std::string(kDecl) +
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD fieldname=\"N\xBA DOC#\" attrname=\"N_DOC_\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"dt_AnoAtivacao\" fieldtype=\"string.uni\" WIDTH=\"8\"/>"
        "<FIELD attrname=\"nu_SequencialTC\" fieldtype=\"i8\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA><ROW N_DOC_=\"12/2007\" dt_AnoAtivacao=\"2007\" nu_SequencialTC=\"5\"/></ROWDATA></DATAPACKET>";
    RecordSet rs;
    loadDatapacketFromString(rs, xml);
    // The field is looked up by the name from fieldname, not by the attribute N_DOC_.
    EXPECT_EQ(rs.field("Nº DOC#").asString(), "12/2007");
    EXPECT_EQ(rs.field("DT_ANOATIVACAO").asString(), "2007");  // names ignore case
    EXPECT_EQ(rs.fields()[1].width, 4);
    EXPECT_EQ(rs.fields()[2].type, FieldType::Int64);
    EXPECT_EQ(rs.field("nu_SequencialTC").asInteger(), 5);
}

// Each bad input must raise an error that names the source passed in as TESTE.XML and contains the
// expected part, while the target table keeps its fields, rows and current record. Line numbers in
// messages count from 1, so the one-line truncated file reports linha 1.
TEST(DatapacketRead, BadInputNamesTheSourceAndLeavesTheTableAsItWas) {
    const std::string head = std::string(kDecl) + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    const std::string meta = head +
                             "<FIELD attrname=\"LINHA\" fieldtype=\"i4\"/><FIELD attrname=\"DATA\" "
                             "fieldtype=\"date\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
    const std::string good = meta + "<ROW LINHA=\"1\" DATA=\"20070131\"/></ROWDATA></DATAPACKET>";
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "no element found"},
        {"truncated", good.substr(0, good.size() - 20), "linha 1"},
        {"not XML", "LINHA;DATA\r\n1;20070131\r\n", "XML inválido"},
        {"broken tag", meta + "<ROW LINHA=\"1\" DATA=20070131/></ROWDATA></DATAPACKET>", "XML inválido"},
        {"another root", std::string(kDecl) + "<TABLE><ROW/></TABLE>", "TABLE"},
        {"no METADATA", std::string(kDecl) + "<DATAPACKET Version=\"2.0\"></DATAPACKET>", "METADATA"},
        {"no FIELDS", std::string(kDecl) + "<DATAPACKET Version=\"2.0\"><METADATA><PARAMS/></METADATA></DATAPACKET>",
         "FIELDS"},
        {"rows before fields",
         std::string(kDecl) + "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW/></ROWDATA></DATAPACKET>", "ROWDATA"},
        {"integer", meta + "<ROW LINHA=\"abc\"/></ROWDATA></DATAPACKET>", "'abc'"},
        {"date", meta + "<ROW LINHA=\"1\" DATA=\"20070230\"/></ROWDATA></DATAPACKET>", "'20070230'"},
        {"date text", meta + "<ROW DATA=\"31/01/2007\"/></ROWDATA></DATAPACKET>", "DATA"},
        {"unknown type", head + "<FIELD attrname=\"X\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>",
         "nested"},
        {"no attrname", head + "<FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>", "attrname"},
        {"bad width",
         head + "<FIELD attrname=\"X\" fieldtype=\"string\" WIDTH=\"x\"/></FIELDS></METADATA></DATAPACKET>", "WIDTH"},
        {"repeated field",
         head + "<FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                "</DATAPACKET>",
         "repetido"},
        // Rows read before a second description would not have its fields.
        {"second METADATA after the rows",
         "<DATAPACKET ><METADATA><FIELDS></FIELDS></METADATA><ROWDATA><ROW/><ROW/></ROWDATA>\n"
         "<METADATA><FIELDS><FIELD attrname=\"b\" fieldtype=\"string\" H=\"5\"/></FIELDS></METADATA></DATAPACKET>",
         "linha 2: METADATA repetido"},
        {"second METADATA before the rows",
         head + "<FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>\n\n<METADATA><FIELDS>"
                "<FIELD attrname=\"B\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW "
                "A=\"1\"/></ROWDATA></DATAPACKET>",
         "linha 3: METADATA repetido"},
        {"second FIELDS",
         head + "<FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS>\n<FIELDS><FIELD attrname=\"B\" fieldtype=\"i4\"/>"
                "</FIELDS></METADATA><ROWDATA><ROW A=\"1\" B=\"2\"/></ROWDATA></DATAPACKET>",
         "linha 2: FIELDS repetido"},
        {"second ROWDATA", meta + "<ROW LINHA=\"1\"/></ROWDATA>\n<ROWDATA><ROW/></ROWDATA></DATAPACKET>",
         "linha 2: ROWDATA repetido"},
        {"field named as the row state",
         head + "<FIELD attrname=\"RowState\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "RowState"},
        {"row state not a number", meta + "\n<ROW RowState=\"x\" LINHA=\"1\"/></ROWDATA></DATAPACKET>",
         "linha 2: registro 1: RowState 'x'"},
        {"UTF-8 declared, Windows-1252 bytes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"N\" fieldtype=\"string\" WIDTH=\"9\"/></FIELDS></METADATA><ROWDATA><ROW N=\"JOS\xC9\"/>"
         "</ROWDATA></DATAPACKET>",
         "XML inválido"},
    };
    // The table that every failed load starts from: two fields, two rows, and the cursor on the
    // second row.
    RecordSet before = emptyTable({{"NOME", FieldType::String, 10}, {"QTD", FieldType::Int32}}, "CdsXml");
    appendRow(before, {std::string("A"), std::int64_t{1}});
    appendRow(before, {std::string("B"), std::int64_t{2}});
    // first then next leaves the cursor on record 2, so the later recNo check shows a failed load
    // does not move it.
    before.first();
    before.next();
    for (const auto& c : cases) {
        // Each case loads into its own copy, so a case that wrongly changed the table cannot spoil
        // the next one.
        RecordSet rs = before;
        try {
            loadDatapacketFromString(rs, c.bytes, "TESTE.XML");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DatapacketError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("TESTE.XML"), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
        }
        // The whole state is checked after every case, whether or not the error was raised.
        EXPECT_EQ(rs.fieldCount(), 2) << c.what;
        EXPECT_EQ(rs.fields()[0].name, "NOME") << c.what;
        EXPECT_EQ(rs.recordCount(), 2) << c.what;
        EXPECT_EQ(rs.recNo(), 2) << c.what;
        EXPECT_EQ(rs.field("NOME").asString(), "B") << c.what;
    }
    // The good document is the prefix of several bad cases; it must load on its own, so those
    // cases fail only because of what was changed.
    RecordSet ok;
    EXPECT_NO_THROW(loadDatapacketFromString(ok, good));
}

// Fills the 5000-character DESCRICAO field with text that needs every kind of escape, then checks
// the saved bytes and the reloaded values.
TEST_F(DatapacketFile, LongLogTextSurvivesSaveAndLoad) {
    std::string text;
    const std::string piece = "LINHA \"1\" <A & B>\tC:\\DOC\r\nJOSÉ 'X' ";
    while (utf8Length(text) < 5000) text += piece;
    // Cut back to exactly 5000 characters, the field's width, so the last piece may end partway
    // through.
    text = std::string(utf8Prefix(text, 5000));
    RecordSet log = emptyTable(logFields(), "CdsLog");
    appendRow(log, {std::string("EMPENHO.TXT"), std::string("ERRO"), std::int64_t{12}, text, std::string("VERIFIQUE"),
                    makeDate(2007, 3, 31), TimeOfDay::of(8, 5, 7, 250)});
    const fs::path file = dir_ / "LOG032007.XML";
    // saveDatapacket writes to the given path; the check for LOG032007.XML.tmp below shows no
    // temporary file is left behind after success.
    saveDatapacket(log, file);

    const std::string bytes = readBytes(file);
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // the declaration.
    EXPECT_EQ(bytes.rfind(kDecl, 0), 0u);
    EXPECT_NE(bytes.find("HORA=\"08:05:07250\""), std::string::npos);
    EXPECT_NE(bytes.find("DATA=\"20070331\""), std::string::npos);
    // No raw tab may reach the file; the text's tabs must all be written as references.
    EXPECT_EQ(bytes.find('\t'), std::string::npos);
    // A successful save leaves only the target file, with no temporary file beside it.
    EXPECT_FALSE(fs::exists(dir_ / "LOG032007.XML.tmp"));

    RecordSet back("CdsLog");
    loadDatapacket(back, file);
    ASSERT_EQ(back.recordCount(), 1);
    EXPECT_EQ(back.field("DESCRICAO").asString(), text);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(back.valueAt(0, i), log.valueAt(0, i)) << i;
}

// Accented letters must be stored as one Windows-1252 byte each, as the file's bytes show, and
// come back as the same UTF-8 text.
TEST_F(DatapacketFile, AccentedTextIsOneWindows1252BytePerCharacter) {
    RecordSet rs = emptyTable({{"NOME", FieldType::String, 30}});
    appendRow(rs, {std::string("JOSÉ")});
    appendRow(rs, {std::string("CONCEIÇÃO")});
    const fs::path file = dir_ / "nomes.xml";
    saveDatapacket(rs, file);
    const std::string bytes = readBytes(file);
    EXPECT_NE(bytes.find("NOME=\"JOS\xC9\""), std::string::npos);
    EXPECT_NE(bytes.find("NOME=\"CONCEI\xC7\xC3O\""), std::string::npos);
    // The UTF-8 two-byte form of É must not appear anywhere, which would mean the text was written
    // without conversion.
    EXPECT_EQ(bytes.find("\xC3\x89"), std::string::npos);  // no UTF-8 É

    RecordSet back;
    loadDatapacket(back, file);
    EXPECT_EQ(back.valueAt(0, 0), Value(std::string("JOSÉ")));
    EXPECT_EQ(back.valueAt(1, 0), Value(std::string("CONCEIÇÃO")));
}

// A save replaces existing content completely. A save that fails while building the text leaves
// the previous file untouched, and one that cannot write its target reports the path and leaves no
// temporary file.
TEST_F(DatapacketFile, SaveReplacesTheFileOrFailsKeepingIt) {
    const fs::path file = dir_ / "ORC_TCE_SE.XML";
    writeBytes(file, "old content");
    RecordSet rs = emptyTable({{"LEI_PPA", FieldType::String, 20}});
    appendRow(rs, {std::string("123/2005")});
    // The file held plain text before, so a successful load afterwards shows the save replaced it
    // instead of appending to it.
    saveDatapacket(rs, file);
    RecordSet back;
    loadDatapacket(back, file);
    EXPECT_EQ(back.field("LEI_PPA").asString(), "123/2005");

    // A value that cannot be written: the previous file stays whole.
    const std::string saved = readBytes(file);
    RecordSet bad = emptyTable({{"LEI_PPA", FieldType::String, 20}});
    appendRow(bad, {std::string("x\x02")});
    // The bad value is found while building the text, so the earlier file must still match byte
    // for byte.
    EXPECT_THROW(saveDatapacket(bad, file), DatapacketError);
    EXPECT_EQ(readBytes(file), saved);

    // Targets that cannot be written name the file and leave no temporary behind.
    const fs::path targets[] = {dir_ / "missing" / "LOG.XML", dir_};
    // One target lies in a directory that does not exist and the other is the directory itself;
    // both must fail with the path in the message.
    for (const auto& target : targets) {
        try {
            saveDatapacket(rs, target);
            ADD_FAILURE() << target << ": no error";
        } catch (const DatapacketError& e) {
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
    }
    // After every failure, no .tmp file may be left in the test directory.
    for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Loading a file that does not exist, or a directory, must name the path and leave the loaded
// table as it was.
TEST_F(DatapacketFile, MissingOrUnreadableFileNamesIt) {
    RecordSet rs = emptyTable({{"A", FieldType::Int32}});
    appendRow(rs, {std::int64_t{1}});
    // The first path is never created in the fresh directory, so it is always missing.
    for (const fs::path& p : {dir_ / "RECEITA_TCESE.XML", dir_}) {
        try {
            loadDatapacket(rs, p);
            ADD_FAILURE() << p;
        } catch (const DatapacketError& e) {
            EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
        }
        // The failed load keeps the one row and the field A set up above.
        EXPECT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.fields()[0].name, "A");
    }
}

// A platform that saves without merging its changes keeps the superseded version of
// a modified row (RowState bit 1) and deleted rows (bit 2) beside the live rows.
TEST(DatapacketRead, ChangeLogGivesOnlyTheLiveRowsInTheirOrder) {
    // Shared header of two string fields; each case adds its own PARAMS and rows.
    const std::string fields =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"CIDADE\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>";
    // Only rows without bit 1 or bit 2 stay. In the second case, RowState 0, 8, 4 and 0 are live,
    // while 2, 6 and 1 are dropped, so the cities left are Aracaju, Propria, Tobias Barreto and
    // Simao Dias. In the first case, 5 is the original of a modified row and is dropped, while 12
    // is the live version.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> cities;  // the records, in order
    } cases[] = {
        {"modified after insert: original version, then the live row",
         fields + "<PARAMS CHANGE_LOG=\"1 0 4 2 1 8\"/></METADATA><ROWDATA><ROW RowState=\"5\" NOME=\"pedro\"/>"
                  "<ROW RowState=\"12\" NOME=\"pedro\" CIDADE=\"Belo Horizonte\"/></ROWDATA></DATAPACKET>",
         {"Belo Horizonte"}},
        {"inserted then deleted, deleted, modified",
         fields + "<PARAMS CHANGE_LOG=\"3 0 4 5 0 8\"/></METADATA><ROWDATA>"
                  "<ROW NOME=\"a\" CIDADE=\"Aracaju\"/>"
                  "<ROW RowState=\"2\" NOME=\"b\" CIDADE=\"Lagarto\"/>"
                  "<ROW RowState=\"6\" NOME=\"c\" CIDADE=\"Itabaiana\"/>"
                  "<ROW RowState=\"1\" NOME=\"d\" CIDADE=\"Estancia\"/>"
                  "<ROW RowState=\"8\" NOME=\"d\" CIDADE=\"Propria\"/>"
                  "<ROW RowState=\"4\" NOME=\"e\" CIDADE=\"Tobias Barreto\"/>"
                  "<ROW RowState=\"0\" NOME=\"f\" CIDADE=\"Simao Dias\"/></ROWDATA></DATAPACKET>",
         {"Aracaju", "Propria", "Tobias Barreto", "Simao Dias"}},
        {"the program's own form: every row inserted",
         fields + "<PARAMS/></METADATA><ROWDATA><ROW RowState=\"4\" CIDADE=\"Aracaju\"/>"
                  "<ROW RowState=\"4\" CIDADE=\"Lagarto\"/></ROWDATA></DATAPACKET>",
         {"Aracaju", "Lagarto"}},
    };
    // Walking from first to eof gives the records in the table's order, which must keep the file's
    // order of the live rows.
    for (const auto& c : cases) {
        RecordSet rs;
        loadDatapacketFromString(rs, c.bytes);
        std::vector<std::string> cities;
        for (rs.first(); !rs.eof(); rs.next()) cities.push_back(rs.field("CIDADE").asString());
        EXPECT_EQ(cities, c.cities) << c.what;
        // The loaded table starts with no pending changes, whatever change log the file held.
        EXPECT_EQ(rs.changeCount(), 0) << c.what;
    }
}

// Fields typed bin.hex hold Base64 text, not hex: AAAA gives three zero bytes. Line breaks between
// four-character groups are skipped, and an empty value is an empty byte string.
TEST(DatapacketRead, BinaryValuesAreBase64) {
    const std::string head =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"B\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
    const struct {
        const char* value;
        std::string bytes;
    } cases[] = {
        {"AAAA", std::string(3, '\0')},  // looks like hex, is three zero bytes
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFu&#013;&#010;TWE=", "ManMa"},  // line breaks between groups
        {"", ""},
    };
    // Each case wraps a single value in the same one-field document and compares the bytes loaded.
    for (const auto& c : cases) {
        RecordSet rs;
        loadDatapacketFromString(rs, head + "<ROW B=\"" + c.value + "\"/></ROWDATA></DATAPACKET>");
        EXPECT_EQ(rs.valueAt(0, 0), Value(c.bytes)) << c.value;
    }
}

// Values that the field's type cannot hold as they are: refused with the file, the
// line and the field, never rounded, cut or wrapped.
TEST(DatapacketRead, ValuesTheTypeCannotHoldNameFileLineAndField) {
    const struct {
        const char* fieldtype;
        const char* value;
        bool accepted;
    } cases[] = {
        {"fixed\" DECIMALS=\"6\" WIDTH=\"12", "0.123456", false},
        {"fixed\" DECIMALS=\"6\" WIDTH=\"12", "0.000050", false},
        {"fixedFMT\" DECIMALS=\"6\" WIDTH=\"12", "-7.00001", false},
        {"fixed\" DECIMALS=\"6\" WIDTH=\"12", "1.5E-5", false},
        {"fixed\" DECIMALS=\"6\" WIDTH=\"12", "0.123400", true},
        {"fixed\" DECIMALS=\"2\" WIDTH=\"12", "1.5E2", true},
        {"i4", "4500247353", false},
        {"i4", "2147483648", false},
        {"i4", "-2147483649", false},
        {"i4", "2147483647", true},
        {"i4", "-2147483648", true},
        {"i2", "70000", false},
        {"i2", "32768", false},
        {"i2", "-32768", true},
        {"i1", "128", false},
        {"i1", "-128", true},
        {"ui1", "300", false},
        {"ui1", "-1", false},
        {"ui1", "255", true},
        {"ui2", "65536", false},
        {"ui2", "65535", true},
        {"ui4", "4294967296", false},
        {"ui4", "4294967295", true},
        {"i8", "9223372036854775808", false},
        {"i8", "-9223372036854775808", true},
        {"r8", "1e999", false},
        {"r8", "nan", false},
        {"r8", "inf", false},
        {"bin.hex", "00FF41", false},  // hex, not base64
        {"bin.hex", "AB=C", false},
        {"bin.hex", "AB==", false},  // bits the padding drops are not zero
        {"date", "00000101", false},
    };
    // The document is the same for every case except the fieldtype and the value of QTD. The first
    // row holds only COD, so the bad value is always in the second record.
    for (const auto& c : cases) {
        const std::string xml = std::string(kDecl) +
                                "\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                "<FIELD attrname=\"COD\" fieldtype=\"i4\"/><FIELD attrname=\"QTD\" fieldtype=\"" +
                                c.fieldtype +
                                "\"/></FIELDS><PARAMS/></METADATA><ROWDATA>\r\n<ROW COD=\"1\"/>\r\n"
                                "<ROW COD=\"2\" QTD=\"" +
                                c.value + "\"/>\r\n</ROWDATA></DATAPACKET>";
        RecordSet rs;
        if (c.accepted) {
            EXPECT_NO_THROW(loadDatapacketFromString(rs, xml, "ORC_TCE_SE.XML")) << c.fieldtype << " " << c.value;
            continue;
        }
        try {
            loadDatapacketFromString(rs, xml, "ORC_TCE_SE.XML");
            ADD_FAILURE() << c.fieldtype << " " << c.value << ": no error";
        } catch (const DatapacketError& e) {
            const std::string m = e.what();
            for (const std::string& part :
                 std::vector<std::string>{"ORC_TCE_SE.XML", "linha 4", "campo QTD", "'" + std::string(c.value) + "'"})
                EXPECT_NE(m.find(part), std::string::npos) << part << " in " << m;
        }
    }
    // An accepted six-decimal value must compare equal to this Decimal, so its trailing zeros are
    // dropped, not rounded into another value.
    RecordSet kept;
    loadDatapacketFromString(
        kept, std::string(kDecl) +
                  "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"Q\" fieldtype=\"fixed\" "
                  "DECIMALS=\"6\" WIDTH=\"12\"/></FIELDS></METADATA><ROWDATA><ROW Q=\"0.123400\"/>"
                  "</ROWDATA></DATAPACKET>");
    // fromScaled(1234) is the value the test expects for 0.123400.
    EXPECT_EQ(kept.valueAt(0, 0), Value(Decimal::fromScaled(1234)));
}

// The writer checks that integers fit their field's type and refuses values one past either end of
// Int16 and one past the top of Int32, instead of writing them cut.
TEST(DatapacketWrite, IntegersOutsideTheirTypeAreRefused) {
    const struct {
        FieldType type;
        std::int64_t value;
    } cases[] = {{FieldType::Int16, 32768}, {FieldType::Int16, -32769}, {FieldType::Int32, 2147483648LL}};
    // Each value is stored as std::int64_t, so it fits the Value but not the field it is written
    // into.
    for (const auto& c : cases) {
        RecordSet rs = emptyTable({{"N", c.type}});
        appendRow(rs, {c.value});
        EXPECT_THROW(datapacketToString(rs), DatapacketError) << c.value;
    }
}

// Files written on Windows label Windows-1252 text as ISO-8859-1.
TEST(DatapacketRead, Iso88591LabelIsReadAsWindows1252) {
    // The label is matched without regard to case, and the alias latin1 is treated the same. Bytes
    // from 0x80 to 0x9F, which are control characters in true ISO-8859-1, are read as Windows-1252
    // characters.
    for (const char* label : {"ISO-8859-1", "iso-8859-1", "latin1"}) {
        const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"") + label +
                                "\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"30\"/></FIELDS></METADATA>"
                                "<ROWDATA><ROW NOME=\"\x80 10 \x93"
                                "CONCEI\xC7\xC3O\x94 \x85\"/></ROWDATA></DATAPACKET>";
        RecordSet rs;
        loadDatapacketFromString(rs, xml);
        // The expected text shows those bytes as the euro sign, curly quotes and an ellipsis, the
        // Windows-1252 meanings, for all three labels.
        EXPECT_EQ(rs.field("NOME").asString(), "€ 10 “CONCEIÇÃO” …") << label;
    }
}
