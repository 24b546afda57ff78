// Pixel images and their PNG (libpng) and JPEG (libjpeg) files.
#include "QorVisualization/QorPixelImage.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorFiles.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorUnicodeString.h"

#include <png.h>
// jpeglib.h needs FILE and size_t first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <string>
#include <cstdlib>

// Holds 8-bit RGB pixels, three bytes each, row by row from the top without padding, and converts
// them to and from PNG and JPEG. Writing picks a format, encodes the whole image in memory and
// only then touches the disk. Reading goes by the first bytes of the file and not by its name. The
// libjpeg helpers turn that library's fatal errors into a false result by way of setjmp and
// longjmp.
QOR_IMPLEMENT_CLASS_NOCREATE(QorPixelImage, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")

namespace
{
enum class Format { None, Png, Jpeg };

// An explicit format wins over the extension. An unknown explicit format gives None, which makes
// Write fail, while an unknown or absent extension falls back to PNG.
Format FormatOf(const char* iFormat, const char* iPath)
{
  std::string f;
  if (iFormat && *iFormat) {
    f = iFormat;
  } else {
    std::string p = iPath ? iPath : "";
    std::size_t dot = p.find_last_of('.');
    std::size_t slash = p.find_last_of('/');
    // A dot before the last slash belongs to a directory: in "out.d/view" the dot is at 3 and the
    // slash at 5, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Format::Png;
    f = p.substr(dot + 1);
  }
  // The unsigned char parameter matters, since toupper is undefined for negative char values.
  std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  if (f == "PNG") return Format::Png;
  if (f == "JPEG" || f == "JPG") return Format::Jpeg;
  return (iFormat && *iFormat) ? Format::None : Format::Png;
}

// Encodes the image into `out`.
bool EncodePng(std::string& out, int w, int h, const unsigned char* px)
{
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(w);
  img.height = png_uint_32(h);
  img.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call has no buffer and only reports the size needed; the second one encodes into the
  // string. A row stride of 0 tells libpng that the rows are packed.
  int ok = png_image_write_to_memory(&img, nullptr, &size, 0, px, 0, nullptr);
  if (ok) {
    out.resize(size);
    ok = png_image_write_to_memory(&img, out.data(), &size, 0, px, 0, nullptr);
    out.resize(size);
  }
  png_image_free(&img);
  return ok != 0;
}

// The manager must stay the first member, because the error handler casts libjpeg's pointer to it
// back to the whole structure.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg requires that error_exit never returns, and its default one ends the process. The jump
// lands in the setjmp branch of the function that was encoding or decoding, which must still be
// running.
extern "C" void QorVisJpegErrorExit(j_common_ptr info)
{
  JpegError* e = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(e->jump, 1);
}
extern "C" void QorVisJpegSilent(j_common_ptr) {}

// Encodes the image into `out`. No object with a destructor lives between setjmp and longjmp here.
bool EncodeJpeg(std::string& out, int w, int h, const unsigned char* px, int quality)
{
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = QorVisJpegErrorExit;
  err.mgr.output_message = QorVisJpegSilent;
  // setjmp answers 0 when first called, and 1 when an error jumps back here. The handlers are
  // installed before, so that errors in the calls below are caught.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg advances next_scanline as rows are written, so it also drives the loop. With w = 4,
    // row 2 starts at byte 2 * 4 * 3 = 24.
    JSAMPROW row = const_cast<JSAMPROW>(px + std::size_t(cinfo.next_scanline) * std::size_t(w) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer and its size are final only after jpeg_finish_compress. libjpeg allocated the
  // memory, and the caller of jpeg_mem_dest has to free it.
  out.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return true;
}

// Fills w, h and the pixel buffer (allocated with malloc; the caller frees it).
bool ReadJpeg(const char* path, int& w, int& h, unsigned char*& px)
{
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  jpeg_decompress_struct cinfo;
  JpegError err;
  // Null until the allocation below, so that the error branch can free it at whatever point the
  // decoding stops.
  px = nullptr;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = QorVisJpegErrorExit;
  err.mgr.output_message = QorVisJpegSilent;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    std::free(px);
    px = nullptr;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  // Has to come between reading the header, which sets a default output space, and starting the
  // decompression, which uses it.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = int(cinfo.output_width);
  h = int(cinfo.output_height);
  // Everything after this relies on 3 bytes per pixel. The limit is 2^28 pixels: 16384 x 16384
  // just passes.
  if (w < 1 || h < 1 || cinfo.output_components != 3 || std::size_t(w) * std::size_t(h) > (std::size_t(1) << 28)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return false;
  }
  px = static_cast<unsigned char*>(std::malloc(std::size_t(w) * std::size_t(h) * 3));
  if (!px) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = px + std::size_t(cinfo.output_scanline) * std::size_t(w) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return true;
}
} // namespace

// Sizes below 1 become 1, so the buffer is never empty. Every component starts at 255, which makes
// a new image white.
QorPixelImage::QorPixelImage(int iWidth, int iHeight)
    : _w(std::max(1, iWidth)), _h(std::max(1, iHeight)), _px(std::size_t(_w) * std::size_t(_h) * 3, 255)
{
}

QorPixelImage::~QorPixelImage() {}

// Answers 0 outside the image and leaves the outputs untouched. In an image 10 wide, pixel (2, 1)
// starts at byte (1 * 10 + 2) * 3 = 36.
int QorPixelImage::GetPixel(int iX, int iY, int& oRed, int& oGreen, int& oBlue) const
{
  if (iX < 0 || iY < 0 || iX >= _w || iY >= _h) return 0;
  const unsigned char* p = &_px[(std::size_t(iY) * _w + iX) * 3];
  oRed = p[0];
  oGreen = p[1];
  oBlue = p[2];
  return 1;
}

// Points outside the image are ignored, so drawing code may run over the border. Components are
// clamped: 300 is stored as 255.
void QorPixelImage::SetPixel(int iX, int iY, int iRed, int iGreen, int iBlue)
{
  if (iX < 0 || iY < 0 || iX >= _w || iY >= _h) return;
  unsigned char* p = &_px[(std::size_t(iY) * _w + iX) * 3];
  p[0] = (unsigned char)std::clamp(iRed, 0, 255);
  p[1] = (unsigned char)std::clamp(iGreen, 0, 255);
  p[2] = (unsigned char)std::clamp(iBlue, 0, 255);
}

void QorPixelImage::Fill(int iRed, int iGreen, int iBlue)
{
  for (std::size_t i = 0; i < _px.size(); i += 3) {
    _px[i] = (unsigned char)std::clamp(iRed, 0, 255);
    _px[i + 1] = (unsigned char)std::clamp(iGreen, 0, 255);
    _px[i + 2] = (unsigned char)std::clamp(iBlue, 0, 255);
  }
}

// Takes effect in later JPEG writes; PNG files don't use it.
void QorPixelImage::SetJpegQuality(int iQuality) { _quality = std::clamp(iQuality, 1, 100); }

HRESULT QorPixelImage::Write(const char* iFormat, const char* iPath) const
{
  if (!iPath || !*iPath) return E_FAIL;
  Format f = FormatOf(iFormat, iPath);
  if (f == Format::None) return E_FAIL;
  std::string bytes;
  bool ok = f == Format::Png ? EncodePng(bytes, _w, _h, _px.data()) : EncodeJpeg(bytes, _w, _h, _px.data(), _quality);
  // A failed encoding short-circuits the condition, so the file is not written at all in that
  // case.
  return ok && QorWriteFileAtomically(iPath, bytes) == 0 ? S_OK : E_FAIL;
}

HRESULT QorPixelImage::Write(const char* iFormat, const QorUnicodeString& iPath) const
{
  return Write(iFormat, iPath.CastToCharPtr());
}

QorPixelImage* QorPixelImage::Read(const char* iPath)
{
  if (!iPath) return nullptr;
  unsigned char sig[8] = {0};
  FILE* f = std::fopen(iPath, "rb");
  if (!f) return nullptr;
  std::size_t n = std::fread(sig, 1, sizeof sig, f);
  std::fclose(f);
  // png_sig_cmp answers 0 on a match. A file shorter than the 8-byte signature can't be a PNG.
  if (n >= 8 && png_sig_cmp(sig, 0, 8) == 0) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, iPath)) return nullptr;
    img.format = PNG_FORMAT_RGB;
    if (img.width < 1 || img.height < 1 || std::size_t(img.width) * img.height > (std::size_t(1) << 28)) {
      png_image_free(&img);
      return nullptr;
    }
    auto* out = new QorPixelImage(int(img.width), int(img.height));
    // The target has the exact size libpng fills for packed RGB rows. No background is given, so
    // transparent pixels are blended onto the white the constructor put there.
    if (!png_image_finish_read(&img, nullptr, out->_px.data(), 0, nullptr)) {
      png_image_free(&img);
      out->Release();
      return nullptr;
    }
    return out;
  }
  // A JPEG file starts with the marker FF D8, and the next FF opens the marker that follows.
  if (n >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    if (!ReadJpeg(iPath, w, h, px)) return nullptr;
    auto* out = new QorPixelImage(w, h);
    // ReadJpeg refuses sizes below 1, so the constructor kept w and h as they are and both buffers
    // have the same length.
    std::memcpy(out->_px.data(), px, std::size_t(w) * std::size_t(h) * 3);
    std::free(px);
    return out;
  }
  return nullptr;
}
