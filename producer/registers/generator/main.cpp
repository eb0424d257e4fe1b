// Generates the code and the document of the virtual device from its table.
//   qz_device_gen <table> <output folder>
// Writes <folder>/stereo_register_rows.inc, <folder>/registers/stereo_registers.h,
// <folder>/registers/chunk_layout.h, <folder>/registers/device_document.h and
// <folder>/qz_depth_engine_v1.xml.
#include "chunk_layout_writer.h"
#include "device_model.h"
#include "output_file.h"
#include "register_layout_writer.h"
#include "table.h"
#include "xml_writer.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <table> <output folder>\n";
    return 2;
  }
  try {
    const qzgen::Table table = qzgen::readTable(argv[1]);
    const qzgen::DeviceModel model = qzgen::buildModel(table);
    const std::string out = argv[2];
    qzgen::writeIfChanged(out + "/stereo_register_rows.inc", qzgen::registerRows(model));
    qzgen::writeIfChanged(out + "/registers/stereo_registers.h", qzgen::registerAddressHeader(model));
    qzgen::writeIfChanged(out + "/registers/chunk_layout.h", qzgen::chunkLayoutHeader(model));
    qzgen::writeIfChanged(out + "/registers/device_document.h", qzgen::documentHeader(model));
    qzgen::writeIfChanged(out + "/qz_depth_engine_v1.xml", qzgen::deviceDocument(model));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
