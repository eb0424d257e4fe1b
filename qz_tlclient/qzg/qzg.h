// The whole consumer library.
#pragma once

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>
#include <qzg/image/image.h>
#include <qzg/image/pixel_formats.h>
#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/interface.h>
#include <qzg/modules/stream.h>
#include <qzg/modules/system.h>
#include <qzg/nodes/cport.h>
#include <qzg/nodes/features.h>
#include <qzg/nodes/file_access.h>
#include <qzg/nodes/node_map.h>
