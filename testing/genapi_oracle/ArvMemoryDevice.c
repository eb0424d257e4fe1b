/*
 * Lets Aravis evaluate a GenICam document without a camera, by deriving an ArvDevice whose memory
 * operations copy to and from a plain byte array. Aravis reaches the functions here through the
 * class table that class_init fills; register access goes through the memory functions, so one
 * range check guards all four. The engine returned to the caller owns the device, while the device
 * holds plain pointers to the engine and to the bytes.
 */
#include "ArvMemoryDevice.h"

#include <arv.h>
#include <string.h>

#define QZ_TYPE_ARV_MEMORY_DEVICE (qz_arv_memory_device_get_type())
G_DECLARE_FINAL_TYPE(QzArvMemoryDevice, qz_arv_memory_device, QZ, ARV_MEMORY_DEVICE, ArvDevice)

struct _QzArvMemoryDevice {
    /* GObject needs the parent instance as the first member, since the same pointer is cast
       between both types. */
    ArvDevice parent;
    uint8_t* bytes;
    size_t size;
    ArvGc* gc;
};

G_DEFINE_TYPE(QzArvMemoryDevice, qz_arv_memory_device, ARV_TYPE_DEVICE)

static gboolean in_range(QzArvMemoryDevice* d, guint64 address, guint32 size, GError** error) {
    /* The second test catches a sum that wraps around 64 bits: address 0xFFFFFFFFFFFFFFFE with
       size 4 gives 2, which would pass the first test. An access that ends exactly at the size is
       allowed. */
    if (address + size > d->size || address + size < address) {
        g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_ADDRESS, "address out of range");
        return FALSE;
    }
    return TRUE;
}

static gboolean read_memory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError** error) {
    QzArvMemoryDevice* d = QZ_ARV_MEMORY_DEVICE(device);
    if (!in_range(d, address, size, error)) return FALSE;
    memcpy(buffer, d->bytes + address, size);
    return TRUE;
}

static gboolean write_memory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError** error) {
    QzArvMemoryDevice* d = QZ_ARV_MEMORY_DEVICE(device);
    if (!in_range(d, address, size, error)) return FALSE;
    memcpy(d->bytes + address, buffer, size);
    return TRUE;
}

static gboolean read_register(ArvDevice* device, guint64 address, guint32* value, GError** error) {
    /* The four bytes are copied as they lie in the array, without a byte swap. */
    return read_memory(device, address, 4, value, error);
}

static gboolean write_register(ArvDevice* device, guint64 address, guint32 value, GError** error) {
    return write_memory(device, address, 4, &value, error);
}

static ArvGc* get_genicam(ArvDevice* device) { return QZ_ARV_MEMORY_DEVICE(device)->gc; }

/* GObject has already zeroed the instance, so the pointers start as NULL. */
static void qz_arv_memory_device_init(QzArvMemoryDevice* self) { (void)self; }

static void qz_arv_memory_device_class_init(QzArvMemoryDeviceClass* klass) {
    ArvDeviceClass* device_class = ARV_DEVICE_CLASS(klass);
    device_class->read_memory = read_memory;
    device_class->write_memory = write_memory;
    device_class->read_register = read_register;
    device_class->write_register = write_register;
    device_class->get_genicam = get_genicam;
}

/* Installed as GLib's default handler, which holds for the whole process and not just for this
   device. */
static void quiet_log(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    (void)domain; (void)level; (void)message; (void)data;
}

ArvGc* qz_arv_memory_gc_new(const char* xml, size_t xmlSize, uint8_t* bytes, size_t size) {
    /* Aravis reports its own assertion failures on some valid documents; they are no test result. */
    g_log_set_default_handler(quiet_log, NULL);
    QzArvMemoryDevice* device = g_object_new(QZ_TYPE_ARV_MEMORY_DEVICE, NULL);
    device->bytes = bytes;
    device->size = size;
    /* The engine is created with the device already pointing at its bytes, so reads made during
       creation would find them; get_genicam gives NULL until the engine is stored below. */
    ArvGc* gc = arv_gc_new(ARV_DEVICE(device), xml, xmlSize);
    if (!gc) {
        g_object_unref(device);
        return NULL;
    }
    device->gc = gc;
    /* The engine keeps a weak reference to its device: the device lives as long as the engine. */
    g_object_set_data_full(G_OBJECT(gc), "qz-device", device, g_object_unref);
    return gc;
}

void qz_arv_memory_gc_free(ArvGc* gc) {
    /* Dropping the last reference to the engine also releases the device attached to it. The bytes
       stay with the caller. */
    if (gc) g_object_unref(gc);
}
