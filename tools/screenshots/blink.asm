; blink.asm: the LED on RB0 of a PIC16F628A blinks twice a
; second (internal 4 MHz oscillator). The screenshots' sample.
        processor 16F628A
        include <p16f628a.inc>
        errorlevel -302         ; bank bits are set by hand
#define OSC   _INTOSC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON
#define RESET _MCLRE_ON & _BOREN_ON & _LVP_OFF & _CP_OFF
        __config OSC & RESET

count1  equ     0x20
count2  equ     0x21
count3  equ     0x22

        org     0x000
        goto    start
        org     0x004
        retfie

start:  movlw   0x07
        movwf   CMCON           ; comparators off: PORTA is digital
        bsf     STATUS, RP0
        clrf    TRISB           ; PORTB drives the LED
        bcf     STATUS, RP0
loop:   movlw   0x01
        xorwf   PORTB, f        ; LED on, LED off
        call    delay
        goto    loop

delay:  movlw   d'2'            ; 2 x 166 x 250 x 3 us: 250 ms
        movwf   count3
d3:     movlw   d'166'
        movwf   count2
d2:     movlw   d'250'
        movwf   count1
d1:     decfsz  count1, f
        goto    d1
        decfsz  count2, f
        goto    d2
        decfsz  count3, f
        goto    d3
        return

        org     0x2100          ; data EEPROM: the board's name
        de      "Korvanta blink", 0
        end
