/*
 * Turns PNG or JPEG bytes into packed 8-bit RGBA pixels, and such pixels back into JPEG. LoadImage
 * checks the encoded size and picks a decoder by the leading bytes; the decoder reads the header
 * and checks the dimensions before it allocates the pixels. A decoding failure travels up as an
 * empty optional with its reason in the error string, and LoadImage turns it into a null pointer.
 * EncodeToJPG goes the other way and reports failure as an empty optional without a reason.
 */
#include "framework/res/Texture2D.h"

#include <png.h>
#include <turbojpeg.h>

#include <string>

namespace OFramework::Res {
namespace {

// The length test comes first because png_sig_cmp is told to read 8 signature bytes.
bool IsPng(std::string_view bytes) { return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0; }
// The casts matter where char is signed: there a 0xFF byte would read as -1 and never match.
bool IsJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// Empty when the picture's size is within the limit; otherwise why not.
std::string CheckSize(const char* kind, long width, long height, int maxSide) {
    if (width <= 0 || height <= 0) return std::string("the ") + kind + " has no pixels";
    // The limit is inclusive on both sides: with maxSide 2048, 2048 x 2048 passes and 2049 x 10 is
    // refused.
    if (width <= maxSide && height <= maxSide) return {};
    return std::string("the ") + kind + " is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than " + std::to_string(maxSide) + " x " + std::to_string(maxSide);
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

std::optional<Pixels> DecodePng(std::string_view bytes, int maxSide, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("bad PNG: ") + image.message;
        return std::nullopt;
    }
    if (error = CheckSize("PNG", image.width, image.height, maxSide); !error.empty()) {
        // The header read left state attached to the image that png_image_finish_read would have
        // released, so leaving early has to free it.
        png_image_free(&image);
        return std::nullopt;
    }
    // Set after the header read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
    // which depends on it. A 3 x 2 picture then needs 24 bytes, and png_image_finish_read converts
    // to RGBA.
    image.format = PNG_FORMAT_RGBA;
    Pixels out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = std::string("bad PNG: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// A TurboJPEG instance, destroyed with the scope.
class JpegHandle {
public:
    explicit JpegHandle(bool compress) : handle_(compress ? tjInitCompress() : tjInitDecompress()) {}
    ~JpegHandle() {
        if (handle_) tjDestroy(handle_);
    }
    // A copy would destroy the same TurboJPEG instance twice.
    JpegHandle(const JpegHandle&) = delete;
    JpegHandle& operator=(const JpegHandle&) = delete;
    tjhandle Get() const { return handle_; }
    std::string Error() const { return handle_ ? tjGetErrorStr2(handle_) : "TurboJPEG did not start"; }

private:
    tjhandle handle_;
};

std::optional<Pixels> DecodeJpeg(std::string_view bytes, int maxSide, std::string& error) {
    JpegHandle jpeg(false);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!jpeg.Get() || tjDecompressHeader3(jpeg.Get(), data, bytes.size(), &width, &height, &subsampling, &colorspace) != 0) {
        error = "bad JPEG: " + jpeg.Error();
        return std::nullopt;
    }
    if (error = CheckSize("JPEG", width, height, maxSide); !error.empty()) return std::nullopt;
    // Widening width first makes the whole product size_t instead of int.
    Pixels out{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
    if (tjDecompress2(jpeg.Get(), data, bytes.size(), out.rgba.data(), width, 0, height, TJPF_RGBA, 0) != 0) {
        error = "bad JPEG: " + jpeg.Error();
        return std::nullopt;
    }
    return out;
}

} // namespace

Texture2D::Texture2D(std::string path, std::string filePath, int width, int height, std::vector<std::uint8_t> rgba)
    : TextureAsset(std::move(path), std::move(filePath), width, height), pixels_(std::move(rgba)) {}

std::shared_ptr<Texture2D> Texture2D::LoadImage(std::string_view bytes, std::string path, std::string filePath,
                                                std::string* error, PictureLimits limits) {
    // Stands unless a branch below replaces it, so it is the answer when neither signature
    // matches.
    std::string reason = "the bytes are neither a PNG nor a JPEG";
    std::optional<Pixels> pixels;
    if (bytes.size() > limits.maxBytes)
        reason = "the picture is " + std::to_string(bytes.size()) + " bytes, more than " + std::to_string(limits.maxBytes);
    else if (IsPng(bytes)) pixels = DecodePng(bytes, limits.maxSide, reason);
    else if (IsJpeg(bytes)) pixels = DecodeJpeg(bytes, limits.maxSide, reason);
    if (!pixels) {
        if (error) *error = reason;
        return nullptr;
    }
    return std::make_shared<Texture2D>(std::move(path), std::move(filePath), pixels->width, pixels->height,
                                       std::move(pixels->rgba));
}

std::optional<std::string> Texture2D::EncodeToJPG(int quality) const {
    JpegHandle jpeg(true);
    // The constructor takes a vector of any length, while tjCompress2 relies on the dimensions
    // alone, so a mismatch has to stop here.
    if (!jpeg.Get() || pixels_.size() != static_cast<size_t>(Width()) * Height() * 4) return std::nullopt;
    // Starting from null lets TurboJPEG allocate the output, which is why tjFree releases it once
    // the bytes are copied out.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    int status = tjCompress2(jpeg.Get(), pixels_.data(), Width(), 0, Height(), TJPF_RGBA, &buffer, &size, TJSAMP_420,
                             quality, 0);
    std::optional<std::string> out;
    if (status == 0) out.emplace(reinterpret_cast<const char*>(buffer), size);
    tjFree(buffer);
    return out;
}

} // namespace OFramework::Res
