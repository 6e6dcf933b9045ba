; Blinks an LED on RB0 of a PIC16F84A with a 4 MHz crystal, about two and a half times a
; second. The firmware of the README's examples: gpasm blink.asm makes blink.hex.
        processor 16F84A
        include "p16f84a.inc"
        errorlevel -302                 ; TRISB is in bank 1: the bank is switched
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF
        __idlocs 0x0102                 ; version 1.2 in the ID digits

count1  equ     0x0C
count2  equ     0x0D

        org     0
        bsf     STATUS, RP0
        bcf     TRISB, 0                ; RB0 drives the LED
        bcf     STATUS, RP0
        clrf    PORTB
loop    movlw   0x01
        xorwf   PORTB, f                ; the LED on, then off
        call    delay
        goto    loop

; 256 x 256 turns of three cycles: about 200 ms at 4 MHz.
delay   clrf    count2
outer   clrf    count1
inner   decfsz  count1, f
        goto    inner
        decfsz  count2, f
        goto    outer
        return

        org     0x2100                  ; EEPROM: the version again, for the firmware to read
        de      1, 2
        end
