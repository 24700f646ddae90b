#ifndef KESTREVANE_DRIVETEMP_H
#define KESTREVANE_DRIVETEMP_H
#ifdef __cplusplus
extern "C" {
#endif

/* Version of the module's interface. */
int drivetemp_version(void);

#ifdef __cplusplus
}
#endif
#endif
