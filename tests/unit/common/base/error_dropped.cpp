// Must not compile: the failure of Work() is dropped without a word.
#include "common/base/error.h"

lr::Error Work() {
  return lr::Error::Plain("disk full");
}

void Caller() {
  Work();
}
