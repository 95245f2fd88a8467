/*
 * Writes a picture to a file once it is known writable.
 */
#include "imaging/Graphic.h"

namespace sorvak {

void TGraphic::WriteToFile(const FilePath& path) {
    CheckWritable();
    TFileStream stream(path);
    WriteToStream(stream);
    stream.Close();
}

} // namespace sorvak
