#pragma once
// An RGB image (8 bits per component, rows from the top) and its PNG and JPEG files.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include <vector>

class QorUnicodeString;

class QorPixelImage : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorPixelImage)
public:
  // A white image (sizes below 1 are taken as 1).
  QorPixelImage(int iWidth, int iHeight);
  ~QorPixelImage() override;

  int GetWidth() const { return _w; }
  int GetHeight() const { return _h; }
  // Row-major RGB bytes, width x height x 3.
  const unsigned char* GetPixels() const { return _px.data(); }
  unsigned char* GetPixels() { return _px.data(); }
  // 0 outside the image.
  int GetPixel(int iX, int iY, int& oRed, int& oGreen, int& oBlue) const;
  void SetPixel(int iX, int iY, int iRed, int iGreen, int iBlue);
  void Fill(int iRed, int iGreen, int iBlue);

  // Writes the image in format "PNG" or "JPEG" ("JPG" too; case ignored; null: from the path's extension,
  // PNG by default). The file is written beside its final name and renamed over it, so a failure leaves no
  // partial file; another format, or no path, writes nothing. S_OK or E_FAIL.
  HRESULT Write(const char* iFormat, const char* iPath) const;
  HRESULT Write(const char* iFormat, const QorUnicodeString& iPath) const;
  // JPEG quality 1-100 (default 90).
  void SetJpegQuality(int iQuality);

  // Reads a PNG or JPEG file (format from its signature). New reference, null when unreadable.
  static QorPixelImage* Read(const char* iPath);

private:
  int _w, _h;
  int _quality = 90;
  std::vector<unsigned char> _px;
};
#pragma GCC visibility pop
