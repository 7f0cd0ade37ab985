/*
 * Writes and reads pixel files: a 32-byte Header followed by rows of premultiplied ARGB pixels.
 * write() emits the header and then each scan line. map() and averageColor() open the file through
 * Descriptor, read the header with pread and accept it only when describesFile() finds it matches
 * the file's size exactly. map() then maps the whole file read-only and returns a QImage that
 * starts just past the header; its cleanup function unmap() undoes the mapping when Qt releases
 * the image's data.
 */
#include "ui_kit/PixelFile.h"

#include <QFile>
#include <QIODevice>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first eight bytes of every file; describesFile() compares the whole array, so a file with
// any other start is refused.
constexpr std::array<char, 8> magic { 'V', 'E', 'L', 'K', 'P', 'I', 'X', '1' };
// Read back as another value on a machine of the other byte order.
constexpr std::uint32_t byteOrderMark = 0x01020304;
// Larger than any picture of the bundle at any scale; a header that says more is damaged.
constexpr std::uint32_t largestSide = 16384;

// Field order and widths fix the file layout: six 32-bit fields after the 8-byte magic make 32
// bytes with no padding, and map() takes the pixels from that offset.
struct Header {
    std::array<char, 8> magic;
    std::uint32_t byteOrder;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bytesPerLine;
    std::uint32_t average;
    std::uint32_t reserved;
};
static_assert(sizeof(Header) == 32, "the pixels start 32 bytes into the file, aligned for any access");

// Whether the header describes a picture that fills a file of `size` bytes exactly.
bool describesFile(const Header& header, std::uint64_t size)
{
    // The size is checked in 64 bits, so bytesPerLine times height cannot wrap. For example, a 100
    // by 50 picture with 400 bytes a line must be exactly 32 + 400 × 50 = 20032 bytes, so a file
    // cut short or with bytes appended is refused.
    return header.magic == magic && header.byteOrder == byteOrderMark && header.width > 0 && header.width <= largestSide
        && header.height > 0 && header.height <= largestSide && header.bytesPerLine >= header.width * 4
        && header.bytesPerLine % 4 == 0 && size == sizeof(Header) + std::uint64_t(header.bytesPerLine) * header.height;
}

// The open file descriptor of a path, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(const QString& file)
        : fd_(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int fd() const { return fd_; }

    [[nodiscard]] std::optional<std::uint64_t> size() const
    {
        struct stat status { };
        // Only a regular file that fstat can describe gives a size. A failed open (negative fd_)
        // also ends here, so callers never reach header() for it.
        if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        return std::uint64_t(status.st_size);
    }

    [[nodiscard]] std::optional<Header> header() const
    {
        Header header {};
        ssize_t read;
        // A read interrupted by a signal is tried again; a short read, from a file under 32 bytes,
        // yields nothing.
        do
            read = ::pread(fd_, &header, sizeof header, 0);
        while (read < 0 && errno == EINTR);
        if (read != ssize_t(sizeof header))
            return std::nullopt;
        return header;
    }

private:
    int fd_;
};

// A file mapped into memory, undone once the last image that shares its pixels is gone.
struct Mapping {
    void* address;
    std::size_t length;
};

void unmap(void* info)
{
    const std::unique_ptr<Mapping> mapping(static_cast<Mapping*>(info));
    ::munmap(mapping->address, mapping->length);
}

}

bool PixelFile::write(const QImage& image, const QColor& average, QIODevice& device)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return false;
    Header header {};
    header.magic = magic;
    header.byteOrder = byteOrderMark;
    header.width = std::uint32_t(pixels.width());
    header.height = std::uint32_t(pixels.height());
    // Rows are stored unpadded at four bytes a pixel, so only width × 4 bytes of each scan line
    // are written.
    header.bytesPerLine = std::uint32_t(pixels.width()) * 4;
    header.average = average.rgba();
    if (device.write(reinterpret_cast<const char*>(&header), sizeof header) != qint64(sizeof header))
        return false;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const char*>(pixels.constScanLine(y));
        if (device.write(line, header.bytesPerLine) != qint64(header.bytesPerLine))
            return false;
    }
    return true;
}

QImage PixelFile::map(const QString& file)
{
    const Descriptor descriptor(file);
    const std::optional<std::uint64_t> size = descriptor.size();
    const std::optional<Header> header = size ? descriptor.header() : std::nullopt;
    if (!header || !describesFile(*header, *size))
        return {};
    // The descriptor is closed when map() returns, but the mapping stays valid without it; it
    // spans the whole file, header included.
    void* address = ::mmap(nullptr, std::size_t(*size), PROT_READ, MAP_PRIVATE, descriptor.fd(), 0);
    if (address == MAP_FAILED)
        return {};
    auto mapping = std::make_unique<Mapping>(Mapping { address, std::size_t(*size) });
    // The pixels are only ever read; an image that is changed copies them first.
    QImage image(static_cast<const uchar*>(address) + sizeof(Header), int(header->width), int(header->height),
        qsizetype(header->bytesPerLine), QImage::Format_ARGB32_Premultiplied, &unmap, mapping.get());
    if (image.isNull()) {
        ::munmap(address, mapping->length);
        return {};
    }
    // From here the cleanup function owns the record. On the null-image path above, the mapping is
    // undone by hand and the unique_ptr frees the record instead.
    mapping.release();
    return image;
}

std::optional<QColor> PixelFile::averageColor(const QString& file)
{
    const Descriptor descriptor(file);
    const std::optional<std::uint64_t> size = descriptor.size();
    const std::optional<Header> header = size ? descriptor.header() : std::nullopt;
    if (!header || !describesFile(*header, *size))
        return std::nullopt;
    return QColor::fromRgba(header->average);
}
