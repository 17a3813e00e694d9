/*
 * Builds PointBuffers in large-buffer memory with placement new; the deleter undoes both steps.
 */
#include "curve/point_buffer.h"

#include <new>

#include "core/large_buffers.h"

namespace kelvorin {

void PointBufferRelease::operator()(PointBuffer* points) const noexcept {
    // Ends the object's lifetime before its memory is released.
    points->~PointBuffer();
    release_large_buffer(points, sizeof(PointBuffer));
}

OwnedPointBuffer make_point_buffer() {
    void* memory = allocate_large_buffer(sizeof(PointBuffer));
    return OwnedPointBuffer(new (memory) PointBuffer{});
}

}  // namespace kelvorin
