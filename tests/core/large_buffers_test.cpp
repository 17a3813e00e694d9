#include "core/large_buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelvorin {
namespace {

// A vector on the large-buffer allocator grows from operator new's memory
// into mappings of its own and back, keeping its elements; a large buffer
// starts zeroed.
TEST(LargeBuffers, VectorsKeepTheirElementsAcrossTheThreshold) {
    std::vector<std::uint32_t, LargeBufferAllocator<std::uint32_t>> values;
    const std::size_t count = 3 * kLargeBufferBytes / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<std::uint32_t>(i * 2654435761u));
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(values[i], static_cast<std::uint32_t>(i * 2654435761u)) << i;
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values.back(), static_cast<std::uint32_t>(9 * 2654435761u));

    for (const std::size_t bytes : {kLargeBufferBytes, std::size_t{2} << 20, (std::size_t{2} << 20) + 1}) {
        auto* memory = static_cast<unsigned char*>(allocate_large_buffer(bytes));
        EXPECT_EQ(memory[0], 0) << bytes;
        EXPECT_EQ(memory[bytes - 1], 0) << bytes;
        memory[bytes - 1] = 1;
        release_large_buffer(memory, bytes);
    }
}

}  // namespace
}  // namespace kelvorin
