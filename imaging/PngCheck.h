#pragma once
// Whether bytes are a PNG that decodes whole (ISO/IEC 15948): the signature,
// every chunk's CRC, the header's fields, the chunk order, and an image data
// stream that inflates to exactly the rows the header declares, each with a
// valid filter type. The image data are inflated on a thread of their own as
// they arrive, and of the picture only they are kept, so any size is checked
// in memory of the file's own size. It accepts only what it proves sound: a
// file it refuses may still be one that a lenient decoder reads.
#include <cstdint>
#include <memory>
#include <string_view>

namespace sorvak {

class PngCheck {
public:
    PngCheck();
    ~PngCheck();
    PngCheck(const PngCheck&) = delete;
    PngCheck& operator=(const PngCheck&) = delete;

    // The next bytes of the file, in pieces of any size as they arrive.
    // False once they cannot be a sound PNG (damaged image data may be
    // found a little later than they came); later pieces are then ignored.
    bool Feed(std::string_view bytes);
    // True once the whole file was seen, up to and with IEND, and was sound.
    // Bytes after IEND make it unsound.
    bool Whole() const;

    std::uint32_t Width() const;
    std::uint32_t Height() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The bytes in one piece.
bool IsWholePng(std::string_view bytes);

} // namespace sorvak
