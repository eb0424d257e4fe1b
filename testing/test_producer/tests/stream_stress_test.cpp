#include "stream_fixture.h"
