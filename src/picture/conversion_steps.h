// What the picture conversions share: the record of their checked steps and an image object that
// is released on every way out.
#pragma once

#include "common/text.h"
#include "platform/imaging/image_object.h"

namespace vantor {

// The logical results of the checked steps, in their order: "真" for true, "假" for false.
class StepRecord {
  public:
    void add(bool result) { text_ += result ? "真" : "假"; }
    bool empty() const { return text_.empty(); }
    bool holdsFailure() const { return text_.find("假") != Text::npos; }

  private:
    Text text_;
};

// One image object of the image-object library, destroyed when the holder goes.
struct ImageVariable {
    imaging::CxImage image;
    ImageVariable() = default;
    ImageVariable(const ImageVariable&) = delete;
    ImageVariable& operator=(const ImageVariable&) = delete;
    ~ImageVariable() { imaging::destroyImageVariable(image); }
};

}  // namespace vantor
