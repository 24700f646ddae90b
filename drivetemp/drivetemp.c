/*
 * Reads drive temperatures by three routes: an NVMe SMART log, an ATA SMART attribute table and a
 * hwmon text file. The two device readers open the node, send one ioctl, close it and pass the
 * page to a parser that does no I/O of its own. The reading and parsing functions return 0 with
 * the value in the out parameter, or a negative errno value. Units differ by route, so callers
 * must not mix the results: kelvin, degrees Celsius and thousandths of a degree.
 */
#include "drivetemp.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/hdreg.h>
#include <linux/nvme_ioctl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

enum {
    NVME_ADMIN_GET_LOG_PAGE = 0x02,
    NVME_LOG_SMART = 0x02,
    ATA_SMART_COMMAND = 0xB0,
    ATA_SMART_READ_VALUES = 0xD0,
    ATA_ATTRIBUTE_COUNT = 30,
    ATA_ATTRIBUTE_SIZE = 12,
    ATA_TEMPERATURE = 194,
    ATA_AIRFLOW_TEMPERATURE = 190
};

int drivetemp_version(void) { return 2; }

/* The temperature sits in bytes 1 and 2, low byte first: 0x36 and 0x01 give 0x0136, which is 310
   K. */
int drivetemp_nvme_kelvin(const uint8_t page[DRIVETEMP_PAGE_SIZE], uint16_t *kelvin)
{
    if (page == NULL || kelvin == NULL)
        return -EINVAL;
    *kelvin = (uint16_t)(page[1] | (page[2] << 8));
    return 0;
}

int drivetemp_ata_celsius(const uint8_t data[DRIVETEMP_PAGE_SIZE], int32_t *celsius)
{
    if (data == NULL || celsius == NULL)
        return -EINVAL;
    /* Entries start after two leading bytes, so entry 1 begins at byte 14. The first entry with
       either identifier wins, whichever of the two it is; when neither occurs the result is
       -ENOENT. */
    for (int i = 0; i < ATA_ATTRIBUTE_COUNT; ++i) {
        const uint8_t *entry = data + 2 + i * ATA_ATTRIBUTE_SIZE;
        if (entry[0] == ATA_TEMPERATURE || entry[0] == ATA_AIRFLOW_TEMPERATURE) {
            *celsius = entry[5];
            return 0;
        }
    }
    return -ENOENT;
}

int drivetemp_read_hwmon_millicelsius(const char *path, int64_t *millicelsius)
{
    if (path == NULL || millicelsius == NULL)
        return -EINVAL;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    char text[64];
    ssize_t got;
    do {
        /* One byte is held back for the terminator that strtoll needs. */
        got = read(fd, text, sizeof text - 1);
    } while (got < 0 && errno == EINTR);
    /* Saved before close, which may overwrite errno. */
    const int readError = got < 0 ? errno : 0;
    close(fd);
    if (got < 0)
        return -readError;
    text[got] = '\0';
    char *end = NULL;
    /* Cleared because strtoll reports overflow through errno and leaves it alone on success. An
       empty file is caught by the end == text test. */
    errno = 0;
    const long long value = strtoll(text, &end, 10);
    if (end == text || errno != 0)
        return -EINVAL;
    /* Trailing blanks and the final newline are allowed, so "42000\n" is read as 42000 while
       "42000x" is refused. */
    while (*end == '\n' || *end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return -EINVAL;
    *millicelsius = value;
    return 0;
}

/* Returns a descriptor that the caller must close, or a negative errno value, so one sign test
   separates the two. */
static int open_device(const char *device_node)
{
    if (device_node == NULL || strncmp(device_node, "/dev/", 5) != 0)
        return -EINVAL;
    const int fd = open(device_node, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

int KVNVMeTemperatureKelvin(const char *device_node, uint16_t *kelvin)
{
    if (kelvin == NULL)
        return -EINVAL;
    const int fd = open_device(device_node);
    if (fd < 0)
        return fd;
    uint8_t page[DRIVETEMP_PAGE_SIZE];
    memset(page, 0, sizeof page);
    struct nvme_admin_cmd cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.opcode = NVME_ADMIN_GET_LOG_PAGE;
    cmd.nsid = 0xFFFFFFFFu;
    cmd.addr = (uint64_t)(uintptr_t)page;
    cmd.data_len = sizeof page;
    /* number of dwords - 1 in bits 16-27, log identifier in bits 0-7 */
    cmd.cdw10 = ((uint32_t)(sizeof page / 4 - 1) << 16) | NVME_LOG_SMART;
    const int rc = ioctl(fd, NVME_IOCTL_ADMIN_CMD, &cmd);
    const int err = rc < 0 ? errno : 0;
    close(fd);
    if (rc < 0)
        return -err;
    if (rc > 0)
        return -EIO; /* the drive answered with an NVMe status code */
    return drivetemp_nvme_kelvin(page, kelvin);
}

int KVATATemperatureCelsius(const char *device_node, int32_t *celsius)
{
    if (celsius == NULL)
        return -EINVAL;
    const int fd = open_device(device_node);
    if (fd < 0)
        return fd;
    /* HDIO_DRIVE_CMD uses one buffer both ways: the first four bytes carry the command in, and the
       drive's data comes back after them, which is why the parser is given buffer + 4. */
    uint8_t buffer[4 + DRIVETEMP_PAGE_SIZE];
    memset(buffer, 0, sizeof buffer);
    buffer[0] = ATA_SMART_COMMAND;
    buffer[1] = 0;
    buffer[2] = ATA_SMART_READ_VALUES;
    buffer[3] = 1;
    const int rc = ioctl(fd, HDIO_DRIVE_CMD, buffer);
    const int err = rc < 0 ? errno : 0;
    close(fd);
    if (rc < 0)
        return -err;
    return drivetemp_ata_celsius(buffer + 4, celsius);
}
