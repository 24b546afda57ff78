#pragma once
// Runs of qorhost for the tests that drive it as a user does: a script run in a folder (QORHOST_EXE, the
// program, is defined by the test target), what it printed, the solids of the STEP files it wrote, and
// how much of an image it drew.
#include "QorTestSupport.h"
#include "QorVisualization/QorPixelImage.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

struct HostRun {
  int code = -1;
  std::string out, err;
};

inline std::string ReadFile(const std::string& iPath)
{
  std::ifstream in(iPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs qorhost in the folder on the script argument.
inline HostRun RunHost(const TempDir& iDir, const std::string& iScript)
{
  const std::string command = "cd '" + iDir.Path() + "' && '" QORHOST_EXE "' '" + iScript + "' > host.out 2> host.err";
  HostRun r;
  int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(iDir.File("host.out"));
  r.err = ReadFile(iDir.File("host.err"));
  return r;
}

inline HostRun RunScript(const TempDir& iDir, const std::string& iName, const std::string& iText)
{
  iDir.Write(iName, iText);
  return RunHost(iDir, iName);
}

inline std::vector<double> StepSolidVolumes(const std::string& iPath)
{
  STEPControl_Reader reader;
  std::vector<double> volumes;
  if (reader.ReadFile(iPath.c_str()) != IFSelect_RetDone || reader.TransferRoots() < 1) return volumes;
  for (TopExp_Explorer x(reader.OneShape(), TopAbs_SOLID); x.More(); x.Next()) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(x.Current(), props);
    volumes.push_back(props.Mass());
  }
  return volumes;
}

// The pixels of an image that are not white; -1 when it cannot be read.
inline int DrawnPixels(const std::string& iPath)
{
  QorPixelImage* image = QorPixelImage::Read(iPath.c_str());
  if (!image) return -1;
  int drawn = 0;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      int r = 0, g = 0, b = 0;
      image->GetPixel(x, y, r, g, b);
      drawn += r != 255 || g != 255 || b != 255;
    }
  image->Release();
  return drawn;
}
