#ifndef KESTREVANE_DRIVETEMP_H
#define KESTREVANE_DRIVETEMP_H
/*
 * Drive temperatures: decoders for the SMART pages of NVMe and ATA drives, the kernel's hwmon
 * temperature files, and the raw SMART reads through the block device (root only).
 * Every function returns 0 on success or a negative errno value; out values are written only
 * on success.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DRIVETEMP_PAGE_SIZE 512

/* Version of the module's interface. */
int drivetemp_version(void);

/* Composite temperature in kelvins from an NVMe SMART / health information log page
 * (bytes 1-2, least significant first). */
int drivetemp_nvme_kelvin(const uint8_t page[DRIVETEMP_PAGE_SIZE], uint16_t *kelvin);

/* Temperature in degrees Celsius from an ATA SMART data structure: the raw low byte of the
 * first of the 30 attribute entries whose identifier is 194 or 190. -ENOENT when none is. */
int drivetemp_ata_celsius(const uint8_t data[DRIVETEMP_PAGE_SIZE], int32_t *celsius);

/* Reads an hwmon temperature file (millidegrees Celsius). -ENODATA, -EIO … as the kernel
 * reports them; -EINVAL when the content is not a number. */
int drivetemp_read_hwmon_millicelsius(const char *path, int64_t *millicelsius);

/* Raw SMART reads through the device node (e.g. "/dev/nvme0", "/dev/sda"). They need the
 * privileges to open the device and issue admin commands; without them they fail with
 * -EACCES or -EPERM and do nothing else. */
int KVNVMeTemperatureKelvin(const char *device_node, uint16_t *kelvin);
int KVATATemperatureCelsius(const char *device_node, int32_t *celsius);

#ifdef __cplusplus
}
#endif
#endif
