#pragma once
// Values in Firebird's message buffers: the columns of a result and how each is
// read into a Value, dates, and the blobs read and written in a transaction.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/fbapi.h"
#include "data/recordset.h"

namespace tcese::fbapi {

// ISC_DATE counts days from 17 November 1858; ISC_TIME 1/10000 s, the program keeps milliseconds.
Date dateFromIsc(ISC_DATE d);
ISC_DATE iscFromDate(const Date& d);
TimeOfDay timeFromIsc(ISC_TIME t);
ISC_TIME iscFromTime(TimeOfDay t);

template <class T>
T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

inline bool isUtf8Charset(unsigned cs) { return cs == 3 /* UNICODE_FSS */ || cs == 4 /* UTF8 */; }

struct Column {
    enum Kind : std::uint8_t {
        Text,
        Varying,
        Short,
        Long,
        Int64,
        Float,
        Double,
        Date,
        Time,
        Timestamp,
        Boolean,
        TextBlob,
        Blob,
        Null
    };
    Kind kind = Null;
    bool utf8 = false;
    int scale = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;  // bytes
    unsigned chars = 0;   // characters of a CHAR/VARCHAR
    std::string name;
    std::string relation;
    std::string field;
};

std::string rtrim(std::string s);

// The reads and writes of blobs happen in the transaction of the statement.
struct BlobIo {
    fb::IAttachment* att;
    fb::ITransaction* tx;
};

std::string readBlob(const BlobIo& io, ISC_QUAD id);
ISC_QUAD writeBlob(const BlobIo& io, std::string_view bytes);

// A column of a row in `buf` as a Value; NUMERIC/DECIMAL to the program's exact decimal.
Value decodeColumn(const Column& c, const unsigned char* buf, const BlobIo& io);
// The record set field of a column; `precision` is the declared one of a NUMERIC/DECIMAL.
FieldDef fieldDefOf(const Column& c, int precision);
// Column layout of a result message. Repeated names get "_1", "_2"..., as a record set
// cannot hold two fields of one name.
std::vector<Column> describeColumns(fb::IMessageMetadata* meta, const std::string& sql);
// Storage decides the precision of an expression (a SUM of NUMERIC(15,2) is BIGINT).
int defaultPrecision(Column::Kind k);

}  // namespace tcese::fbapi
