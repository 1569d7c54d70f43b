#pragma once
// The parameters of a statement: each value converted to the type the database
// declares for it and written into the input message.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/fbvalues.h"

namespace tcese::fbapi {

struct Param {
    unsigned type = 0;
    unsigned subType = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;
    int scale = 0;
    bool utf8 = false;
};

// The input message of a statement: values go straight into the buffer;
// blob contents wait for the transaction that execute() runs in.
class ParamBlock {
public:
    ParamBlock() = default;
    ParamBlock(const ParamBlock&) = delete;
    ParamBlock& operator=(const ParamBlock&) = delete;

    void describe(fb::IStatement* stmt);

    int count() const { return static_cast<int>(params_.size()); }
    fb::IMessageMetadata* meta() const { return meta_.get(); }
    unsigned char* data() { return buffer_.empty() ? nullptr : buffer_.data(); }

    void clear();  // every parameter NULL
    // A value that does not fit the parameter throws DatabaseError naming it; the parameter stays NULL.
    void set(int index, const Value& v);
    // Blob parameters become blobs of the transaction the statement runs in.
    void writeBlobs(const BlobIo& io);
    // Every parameter, in order; the count must match.
    void bindAll(const std::vector<Value>& params);

private:
    Ref<fb::IMessageMetadata> meta_;
    std::vector<Param> params_;
    std::vector<unsigned char> buffer_;
    std::vector<std::optional<std::string>> blobs_;
};

// SQL text in the database's character set.
std::string sqlToDb(std::string_view sql);

}  // namespace tcese::fbapi
