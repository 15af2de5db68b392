/* The least a door can do before its first byte: dial the caller's line
   that VELLAMORE_COM1 names as the door's tcp: setting does
   ("tcp:HOST:PORT", HOST a dotted address) and write one byte. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main(void)
{
    const char* setting = getenv("VELLAMORE_COM1");
    if (setting == NULL || strncmp(setting, "tcp:", 4) != 0)
        return 2;
    char host[64];
    const char* colon = strrchr(setting, ':');
    size_t length = (size_t)(colon - (setting + 4));
    if (length >= sizeof host)
        return 2;
    memcpy(host, setting + 4, length);
    host[length] = '\0';
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)atoi(colon + 1));
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1)
        return 2;
    int line = socket(AF_INET, SOCK_STREAM, 0);
    if (line < 0 || connect(line, (struct sockaddr*)&address, sizeof address) != 0)
        return 1;
    const char first = '\f';
    return write(line, &first, 1) == 1 ? 0 : 1;
}
